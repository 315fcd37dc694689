#pragma once

// Turning a fuzzer's bytes into the inputs the program's readers take.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_services.h"

namespace velmora::fuzz {

// UTF-16 text from bytes, two a character (little-endian), as Windows hands it over.
inline std::wstring WideFromBytes(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    text.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    }
    return text;
}

// Pieces of text separated by NUL characters, which no argument can hold.
inline std::vector<std::wstring> SplitAtNul(const std::wstring& text) {
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(L'\0', start);
        pieces.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

// Hands out bytes in pieces of a fixed size, so the reader's block boundaries fall anywhere.
class PieceStream final : public ByteStream {
public:
    PieceStream(std::string_view bytes, std::size_t pieceSize) : bytes_(bytes), pieceSize_(pieceSize) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        std::size_t count = bytes_.size() - position_;
        count = count < capacity ? count : capacity;
        count = count < pieceSize_ ? count : pieceSize_;
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return count;
    }

private:
    std::string_view bytes_;
    std::size_t pieceSize_;
    std::size_t position_ = 0;
};

}  // namespace velmora::fuzz
