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
