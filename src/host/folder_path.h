#pragma once

#include <string>
#include <string_view>

namespace velmora {

// `folder`, one backslash and `name`: "X:" and "bin" give "X:\bin".
[[nodiscard]] std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// The folder as a place to be in (a current folder, a process's starting folder). A drive
// alone, "X:", means "wherever this process last was on drive X", so it becomes its root "X:\".
[[nodiscard]] std::wstring FolderToStandIn(std::wstring_view folder);

}  // namespace velmora
