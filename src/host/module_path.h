#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

inline constexpr std::uint32_t kFirstModulePathCapacity = 260;
inline constexpr std::uint32_t kLargestModulePathCapacity = 65536;

// Asks `query(buffer, capacity)` for the module path, which answers as
// GetModuleFileNameW does: the length when it fits, `capacity` when it was cut
// short, 0 on failure. Grows the buffer until the whole path fits, so a long
// installation path never yields a wrong folder.
template <typename Query>
[[nodiscard]] std::optional<std::wstring> QueryModulePath(Query&& query) {
    std::vector<wchar_t> buffer;
    for (std::uint32_t capacity = kFirstModulePathCapacity; capacity <= kLargestModulePathCapacity; capacity *= 2) {
        buffer.assign(capacity, L'\0');
        const std::uint32_t length = query(buffer.data(), capacity);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < capacity) {
            return std::wstring(buffer.data(), length);
        }
    }
    return std::nullopt;
}

}  // namespace velmora
