/*
 * Carries text across an interface of plain pointers and sizes. Incoming bytes are viewed in place
 * or decoded; outgoing text is copied to the heap by Handed, and the receiver gives it back
 * through Release.
 */
#include "rulebook/crossing.h"

#include <cstdlib>
#include <cstring>

#include "host/utf8_text.h"

namespace velmora::rulebook {
namespace {

// What a caller gets when there is no memory for its answer: an empty one, never NULL, which
// Release knows by its address.
char gNoMemory[1] = {'\0'};

}  // namespace

std::string_view BytesOf(const char* bytes, std::size_t size) {
    return bytes == nullptr ? std::string_view{} : std::string_view(bytes, size);
}

std::wstring TextOf(const char* bytes, std::size_t size) {
    return DecodeUtf8Lossy(BytesOf(bytes, size));
}

char* Handed(std::string_view bytes, std::size_t* size) {
    // One byte more than the text, for the closing NUL: "abc" takes 4 bytes while `size` reports
    // 3.
    auto* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (copy == nullptr) {
        if (size != nullptr) {
            *size = 0;
        }
        return gNoMemory;
    }
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!bytes.empty()) {
        std::memcpy(copy, bytes.data(), bytes.size());
    }
    copy[bytes.size()] = '\0';
    if (size != nullptr) {
        *size = bytes.size();
    }
    return copy;
}

char* Handed(const std::wstring& text, std::size_t* size) {
    return Handed(Utf8Of(text), size);
}

void Release(char* answer) {
    if (answer != gNoMemory) {
        std::free(answer);
    }
}

// The views point into `text`. "a\n\nb\n" gives "a", "" and "b": a final newline adds no empty
// line.
std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

}  // namespace velmora::rulebook
