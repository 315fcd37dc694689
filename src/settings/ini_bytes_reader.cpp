// The reader over bytes already in memory: a file of its own, so that a program that only reads
// files (Velmora.exe) carries none of it.
#include <algorithm>

#include "settings/ini_reader.h"

namespace velmora {
namespace {

// Bytes as the reader reads a file.
class BytesStream final : public ByteStream {
public:
    explicit BytesStream(std::string_view bytes) noexcept : bytes_(bytes) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        const std::size_t count = std::min(capacity, bytes_.size());
        std::copy_n(bytes_.data(), count, buffer);
        bytes_.remove_prefix(count);
        return count;
    }

private:
    std::string_view bytes_;
};

}  // namespace

std::optional<std::wstring> FindIniValueIn(std::string_view bytes, std::wstring_view key) {
    BytesStream stream(bytes);
    return FindIniValue(stream, key);
}

}  // namespace velmora
