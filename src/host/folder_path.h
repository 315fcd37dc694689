#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// `folder`, one backslash and `name`: "X:" and "bin" give "X:\bin".
[[nodiscard]] std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// The last part of a path, after its last backslash or slash: "bin\motor.dll" gives "motor.dll".
[[nodiscard]] constexpr std::wstring_view FileNameOf(std::wstring_view path) noexcept {
    const auto separator = path.find_last_of(L"\\/");
    return separator == std::wstring_view::npos ? path : path.substr(separator + 1);
}

// The folder as a place to be in (a current folder, a process's starting folder). A drive
// alone, "X:", means "wherever this process last was on drive X", so it becomes its root "X:\".
[[nodiscard]] std::wstring FolderToStandIn(std::wstring_view folder);

// The locks of one installation: the settings window's, which both settings windows take, and the
// game's, which Velmora.exe holds while the game runs, beside the name where it says which process
// it is. The programs take them in the session's namespace, for the player alone; the literals
// are joined where they are written, so that no program builds the name at run time.
#define VELMORA_SESSION_NAMESPACE L"Local\\"
#define VELMORA_SETTINGS_WINDOW_LOCK L"Velmora-settings-"
#define VELMORA_ENGINE_LOCK L"Velmora-engine-"
inline constexpr wchar_t kSessionNamespace[] = VELMORA_SESSION_NAMESPACE;
inline constexpr wchar_t kSettingsWindowLockPrefix[] = VELMORA_SETTINGS_WINDOW_LOCK;
inline constexpr wchar_t kEngineLockPrefix[] = VELMORA_ENGINE_LOCK;
inline constexpr wchar_t kSessionSettingsWindowLockPrefix[] = VELMORA_SESSION_NAMESPACE VELMORA_SETTINGS_WINDOW_LOCK;
inline constexpr wchar_t kSessionEngineLockPrefix[] = VELMORA_SESSION_NAMESPACE VELMORA_ENGINE_LOCK;
inline constexpr wchar_t kEngineAnnouncementSuffix[] = L"-process";

// The name of a lock for one folder: `prefix` and a hash of what the file system calls the folder
// (`identity`, as HostServices::IdentityOf gives it), so that every path that reaches the folder
// (another letter case, a short name, a link or a junction) gives the same name. A folder that
// cannot be asked hashes its path instead, its letters folded as Windows compares names.
[[nodiscard]] std::wstring FolderLockName(std::wstring_view prefix, std::wstring_view folder,
                                          const std::optional<std::wstring>& identity);

}  // namespace velmora
