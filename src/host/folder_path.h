#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// `folder`, one backslash and `name`: "X:" and "bin" give "X:\bin".
[[nodiscard]] std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// The folder as a place to be in (a current folder, a process's starting folder). A drive
// alone, "X:", means "wherever this process last was on drive X", so it becomes its root "X:\".
[[nodiscard]] std::wstring FolderToStandIn(std::wstring_view folder);

// The name of a lock for one folder: `prefix` and a hash of what the file system calls the folder
// (`identity`, as HostServices::IdentityOf gives it), so that every path that reaches the folder
// (another letter case, a short name, a link or a junction) gives the same name. A folder that
// cannot be asked hashes its path instead, its letters folded as Windows compares names.
[[nodiscard]] std::wstring FolderLockName(std::wstring_view prefix, std::wstring_view folder,
                                          const std::optional<std::wstring>& identity);

}  // namespace velmora
