/*
 * Converts text between UTF-16 and UTF-8 through the Windows API, and writes UTF-16 as a quoted
 * JSON string in plain ASCII. Both converters call the API twice, first for the size and then to
 * fill a string of that size. The JSON writer works on the UTF-16 units directly and needs neither
 * of them.
 */
#include "wide_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

std::string Utf8Of(std::wstring_view text) {
    // The API reports an error for a length of zero, so empty text is answered before it is
    // called.
    if (text.empty())
        return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring WideOf(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

// Escapes every UTF-16 unit that is not printable ASCII, so the record is exact.
std::string JsonString(std::wstring_view text) {
    std::string out = "\"";
    for (const wchar_t c : text) {
        if (c == L'"') {
            out += "\\\"";
        } else if (c == L'\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    out += "\"";
    return out;
}
