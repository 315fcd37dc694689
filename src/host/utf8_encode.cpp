// Text back to UTF-8, and whether bytes are UTF-8 at all: in a file of their own, as only the
// settings windows' rulebook and the reader's tests need them.
#include <cstddef>

#include "host/utf8_text.h"

namespace velmora {

std::string Utf8Of(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<char32_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool IsUtf8(std::string_view bytes) {
    // Decoding replaces every byte that is no part of a character, so only UTF-8 comes back as it was.
    return Utf8Of(DecodeUtf8Lossy(bytes)) == bytes;
}

}  // namespace velmora
