#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// What an App Execution Alias (the zero-byte programs in %LOCALAPPDATA%\Microsoft\WindowsApps)
// stands for: the data of its reparse point, after the tag.
struct AppExecutionLink {
    std::uint32_t version = 0;
    std::wstring packageId;
    std::wstring appUserModelId;
    std::wstring targetPath;
};

// The reparse tag of an App Execution Alias (IO_REPARSE_TAG_APPEXECLINK).
inline constexpr std::uint32_t kAppExecutionLinkTag = 0x8000001BU;

// The link data inside a whole reparse point as FSCTL_GET_REPARSE_POINT gives it
// (REPARSE_DATA_BUFFER: a 32-bit tag, a 16-bit data length, 16 reserved bits, then the data,
// little-endian). None for another tag, or when the buffer is shorter than it says.
[[nodiscard]] std::optional<std::string_view> AppExecutionLinkDataOf(std::string_view reparsePoint);

// Reads the link data as Windows lays it out: a 32-bit little-endian version, then the
// package id, the app user model id and the target path, each UTF-16LE and NUL-terminated.
// None when the bytes do not hold all three.
[[nodiscard]] std::optional<AppExecutionLink> ParseAppExecutionLink(std::string_view data);

// Whether a program lies directly in a folder named WindowsApps, where App Execution Aliases live.
[[nodiscard]] bool LiesInWindowsAppsFolder(std::wstring_view path);

// Whether a link stands for the App Installer's "get Python from the Store" stub, which is no
// Python: started with a script and no window, it shows nothing and exits with 9009.
[[nodiscard]] bool IsPythonStoreRedirector(const AppExecutionLink& link);

}  // namespace velmora
