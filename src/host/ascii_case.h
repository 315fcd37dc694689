#pragma once

// Letter case as the classic "C" locale sees it (_wcsicmp there): only A to Z fold to
// a to z; every other character is itself.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Whether `names` holds `name`, letters A to Z of either case alike.
[[nodiscard]] inline bool HoldsIgnoringAsciiCase(const std::vector<std::wstring>& names, std::wstring_view name) {
    for (const auto& held : names) {
        if (EqualsIgnoringAsciiCase(held, name)) {
            return true;
        }
    }
    return false;
}

// `names` from `first` on in the order of their folded forms, as Explorer lists them: they are
// few (a folder's files a pattern matched, what an older version left), so one at a time into place.
inline void SortIgnoringAsciiCase(std::vector<std::wstring>& names, std::size_t first = 0) {
    for (auto i = first + 1; i < names.size(); ++i) {
        for (auto j = i; j > first && FoldedAscii(names[j]).compare(FoldedAscii(names[j - 1])) < 0; --j) {
            names[j].swap(names[j - 1]);
        }
    }
}

}  // namespace velmora
