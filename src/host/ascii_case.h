#pragma once

// Letter case as the classic "C" locale sees it (_wcsicmp there): only A to Z fold to
// a to z; every other character is itself.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

[[nodiscard]] constexpr wchar_t FoldAscii(wchar_t c) noexcept {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// `text` with A to Z folded, for comparing names as EqualsIgnoringAsciiCase does.
[[nodiscard]] inline std::wstring FoldedAscii(std::wstring_view text) {
    std::wstring folded(text);
    for (auto& c : folded) {
        c = FoldAscii(c);
    }
    return folded;
}

[[nodiscard]] constexpr bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace velmora
