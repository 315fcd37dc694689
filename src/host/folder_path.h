#pragma once

#include <string>
#include <string_view>

namespace velmora {

// `folder`, one backslash and `name`: "X:" and "bin" give "X:\bin".
[[nodiscard]] std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// The folder as a place to be in (a current folder, a process's starting folder). A drive
// alone, "X:", means "wherever this process last was on drive X", so it becomes its root "X:\".
[[nodiscard]] std::wstring FolderToStandIn(std::wstring_view folder);

// The name of a lock for one folder: `prefix` and a hash of the folder with its letters folded as
// Windows compares names, so every way of writing the folder gives the same name.
[[nodiscard]] std::wstring FolderLockName(std::wstring_view prefix, std::wstring_view folder);

}  // namespace velmora
