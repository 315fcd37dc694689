#include "host/folder_path.h"

#include <cstdint>

namespace velmora {
namespace {

// A folder's letter as Windows compares names, for the letters of the Latin alphabets a player's
// folder is written in: ASCII and Latin-1 (Ñ and ñ, Ú and ú are one letter to it).
wchar_t FoldFolderLetter(wchar_t c) noexcept {
    if (c == L'/') {
        return L'\\';
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return static_cast<wchar_t>(c - 0x20);
    }
    return static_cast<wchar_t>(c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c);
}

}  // namespace

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    std::wstring path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    path += L'\\';
    path.append(name);
    return path;
}

std::wstring FolderToStandIn(std::wstring_view folder) {
    std::wstring result(folder);
    // "X:" and "\\?\X:" alike: a path that ends in the drive's colon names no folder yet.
    if (!result.empty() && result.back() == L':') {
        result += L'\\';
    }
    return result;
}

std::wstring FolderLockName(std::wstring_view prefix, std::wstring_view folder,
                            const std::optional<std::wstring>& identity) {
    // FNV-1a over the identity, or else over the folder with its letters folded. The identity's
    // hash starts from a "|", which no path holds, so the two kinds never meet.
    constexpr std::uint64_t kOffset = 0xCBF29CE484222325U;
    constexpr std::uint64_t kPrime = 0x100000001B3U;
    std::uint64_t hash = kOffset;
    const auto add = [&hash](wchar_t c) { hash = (hash ^ static_cast<std::uint16_t>(c)) * kPrime; };
    if (identity) {
        add(L'|');
        for (const wchar_t c : *identity) {
            add(c);
        }
    } else {
        for (const wchar_t c : folder) {
            add(FoldFolderLetter(c));
        }
    }
    constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring name = std::wstring(prefix) + L"0000000000000000";
    for (std::size_t i = name.size() - 1; hash != 0; --i, hash >>= 4) {
        name[i] = kDigits[hash & 0xFU];
    }
    return name;
}

}  // namespace velmora
