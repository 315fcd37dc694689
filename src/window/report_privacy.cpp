#include "window/report_privacy.h"

#include <cstdint>
#include <string_view>

#include "host/utf8_text.h"

namespace velmora {
namespace {

// One letter as its lower case, for the scripts a player's account is written in: Latin (with
// Latin-1 and Latin Extended-A), Greek and Cyrillic. The C runtime's towlower knows only ASCII in
// its default locale.
[[nodiscard]] wchar_t LowerLetter(wchar_t c) noexcept {
    const auto u = static_cast<std::uint32_t>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7) || (u >= 0x391 && u <= 0x3AB && u != 0x3A2) ||
        (u >= 0x410 && u <= 0x42F)) {
        return static_cast<wchar_t>(u + 0x20);
    }
    if (u >= 0x400 && u <= 0x40F) {
        return static_cast<wchar_t>(u + 0x50);
    }
    if (u == 0x178) {
        return static_cast<wchar_t>(0xFF);
    }
    // Latin Extended-A pairs its letters upper, lower; from 0x139 to 0x148 and 0x179 to 0x17E the
    // pairs start one later, and 0x130, 0x131, 0x138 and 0x149 stand alone.
    if ((u >= 0x100 && u <= 0x12F) || (u >= 0x132 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) {
        return static_cast<wchar_t>(u | 1U);
    }
    if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) {
        return static_cast<wchar_t>((u & 1U) != 0 ? u + 1 : u);
    }
    return c;
}

[[nodiscard]] bool IsSeparator(wchar_t c) noexcept {
    return c == L'\\' || c == L'/';
}

[[nodiscard]] int HexValue(wchar_t c) noexcept {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    const wchar_t lower = LowerLetter(c);
    return lower >= L'a' && lower <= L'f' ? lower - L'a' + 10 : -1;
}

// How many characters of `text` from `at` spell `c` as a web address encodes it ("%20", "%C3%A9"),
// 0 when they do not.
[[nodiscard]] std::size_t PercentEncodedLength(std::wstring_view text, std::size_t at, wchar_t c) {
    std::string bytes;
    AppendUtf8(bytes, static_cast<char32_t>(c));
    std::size_t used = 0;
    for (const char byte : bytes) {
        if (at + used + 3 > text.size() || text[at + used] != L'%') {
            return 0;
        }
        const int high = HexValue(text[at + used + 1]);
        const int low = HexValue(text[at + used + 2]);
        if (high < 0 || low < 0 || (high * 16 + low) != static_cast<unsigned char>(byte)) {
            return 0;
        }
        used += 3;
    }
    return used;
}

// Whether the character at `at` carries a name on: a letter or a digit, a sign names are made
// of, a dot before more of the name, or an encoded character of an address.
[[nodiscard]] bool ContinuesName(std::wstring_view text, std::size_t at) {
    if (at >= text.size()) {
        return false;
    }
    const wchar_t c = text[at];
    if (c == L'.') {
        return ContinuesName(text, at + 1) && text[at + 1] != L'.';
    }
    if (c == L'%') {
        return at + 2 < text.size() && HexValue(text[at + 1]) >= 0 && HexValue(text[at + 2]) >= 0;
    }
    return (c >= L'0' && c <= L'9') || LowerLetter(c) != c || (c >= L'a' && c <= L'z') || c == L'_' || c == L'-' ||
           c == L'~' || (c >= 0xDF && c != 0xF7 && c < 0x2000);
}

// The length of `spelling` at `at` in `text`, in any of the ways above; 0 when it is not there.
[[nodiscard]] std::size_t MatchAt(std::wstring_view text, std::size_t at, std::wstring_view spelling, bool asPath) {
    std::size_t i = at;
    for (std::size_t s = 0; s < spelling.size(); ++s) {
        if (i >= text.size()) {
            return 0;
        }
        if (asPath && IsSeparator(spelling[s])) {
            if (!IsSeparator(text[i])) {
                return 0;
            }
            // One separator, or two (an escaped backslash, "C:\\Users\\Ana").
            i += i + 1 < text.size() && IsSeparator(text[i + 1]) ? 2U : 1U;
            continue;
        }
        if (LowerLetter(text[i]) == LowerLetter(spelling[s])) {
            ++i;
            continue;
        }
        const auto encoded = asPath ? PercentEncodedLength(text, i, spelling[s]) : 0;
        if (encoded == 0) {
            return 0;
        }
        i += encoded;
    }
    return i - at;
}

[[nodiscard]] std::wstring Replaced(std::wstring_view text, std::wstring_view spelling, std::wstring_view with,
                                    bool asPath) {
    std::wstring out;
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size();) {
        // A name standing alone has no name's character before it either.
        const bool startsHere = asPath || at == 0 || !ContinuesName(text, at - 1) || text[at - 1] == L'.';
        const auto length = startsHere ? MatchAt(text, at, spelling, asPath) : 0;
        if (length != 0 && !ContinuesName(text, at + length)) {
            out.append(text.substr(from, at - from));
            out.append(with);
            at += length;
            from = at;
        } else {
            ++at;
        }
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace

std::wstring WithoutPlayerNames(std::wstring text, const PlayerNames& names) {
    for (const auto& spelling : names.profileSpellings) {
        // A trailing separator, as some programs write a folder, is no part of its name.
        std::wstring_view folder = spelling;
        while (!folder.empty() && IsSeparator(folder.back())) {
            folder.remove_suffix(1);
        }
        if (folder.size() >= 3) {
            text = Replaced(text, folder, L"%USERPROFILE%", true);
        }
    }
    constexpr std::size_t kShortestWord = 2;
    if (names.accountName && names.accountName->size() >= kShortestWord) {
        text = Replaced(text, *names.accountName, L"%USERNAME%", false);
    }
    if (names.computerName && names.computerName->size() >= kShortestWord) {
        text = Replaced(text, *names.computerName, L"%COMPUTERNAME%", false);
    }
    return text;
}

}  // namespace velmora
