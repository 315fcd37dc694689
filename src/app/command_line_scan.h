#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class LaunchMode { Launcher, Engine };

struct CommandLineScan {
    bool launcherRequested = false;
    std::vector<std::wstring> passThrough;  // every non-option argument, in the order given
};

// The module path without its last separator and what follows it.
[[nodiscard]] std::wstring ExecutableDirectoryOf(std::wstring_view modulePath);

// Classifies arguments 1..n-1; element 0 is the program itself.
[[nodiscard]] CommandLineScan ScanCommandLine(const std::vector<std::wstring_view>& arguments);

[[nodiscard]] LaunchMode DecideLaunchMode(std::size_t argumentCount, const CommandLineScan& scan);

}  // namespace velmora
