/*
 * Converts between UTF-8 bytes and characters, keeping no state between calls. Decoding walks the
 * input by the length NextCharacter reports and widens each character through AppendCharacter; a
 * length of 0 becomes one replacement mark and a step of one byte. Encoding stands apart and picks
 * the byte count from the character's value.
 */
#include "host/utf8_text.h"

#include <cstddef>
#include <utility>

namespace velmora {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

// The character starting at `at`, and how many bytes it takes; a length of 0 for invalid UTF-8
// (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF, or cut short).
std::pair<char32_t, std::size_t> NextCharacter(std::string_view bytes, std::size_t at) {
    // `at` must lie inside `bytes`. Unsigned, since a signed char would make lead bytes negative
    // and the comparison below true for them.
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80U) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes; C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t lowest = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2, value = lead & 0x1FU, lowest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3, value = lead & 0x0FU, lowest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4, value = lead & 0x07U, lowest = 0x10000;
    } else {
        return {0, 0};
    }
    // Must precede the loop, which reads up to bytes[at + length - 1].
    if (at + length > bytes.size()) {
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        if (!IsContinuation(byte)) {
            return {0, 0};
        }
        // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte & 0x3FU);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {0, 0};
    }
    return {value, length};
}

void AppendCharacter(std::wstring& text, char32_t character) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (character >= 0x10000) {
            // U+1F600 leaves 0xF600, giving the pair D83D DE00.
            character -= 0x10000;
            text.push_back(static_cast<wchar_t>(0xD800 + (character >> 10)));
            text.push_back(static_cast<wchar_t>(0xDC00 + (character & 0x3FF)));
            return;
        }
    }
    text.push_back(static_cast<wchar_t>(character));
}

}  // namespace

// The value is not checked: callers must pass no surrogate and nothing above U+10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::wstring DecodeUtf8Lossy(std::string_view bytes) {
    std::wstring text;
    // Enough for any input, as no character yields more units than it has bytes.
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto [character, length] = NextCharacter(bytes, at);
        if (length == 0) {
            text.push_back(kReplacement);
            // One byte only, so E2 41 still shows the "A" after the mark.
            ++at;
            continue;
        }
        AppendCharacter(text, character);
        at += length;
    }
    return text;
}

}  // namespace velmora
