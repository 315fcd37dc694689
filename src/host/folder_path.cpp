#include "host/folder_path.h"

namespace velmora {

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

}  // namespace velmora
