#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora {

// How a settings file saved as UTF-16 lies in its bytes: its byte order, and how many bytes its
// byte order mark takes (0 where Notepad or a script saved it without one). The game reads
// nothing of such a file: each line ends for it at the first NUL.
struct Utf16Layout {
    bool littleEndian = true;
    std::size_t markSize = 0;
};

// None for a file of single-byte text (ANSI, UTF-8). Without a mark, UTF-16 is told by its
// NUL bytes: a settings file is mostly ASCII, which UTF-16 writes as a NUL beside each
// character, while single-byte text holds no NUL at all.
[[nodiscard]] std::optional<Utf16Layout> Utf16LayoutOf(std::string_view bytes) noexcept;

}  // namespace velmora
