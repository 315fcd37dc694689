#include "app/command_line_scan.h"

#include <array>

namespace velmora {
namespace {

// Matching is exact and case-sensitive: "-P" or "--gui=1" are ordinary arguments.
constexpr std::array<std::wstring_view, 3> kLauncherOptions = {L"-l", L"--gui", L"--launcher"};
constexpr std::array<std::wstring_view, 3> kEngineOptions = {L"-p", L"--play", L"--direct"};

bool IsOneOf(std::wstring_view argument, const std::array<std::wstring_view, 3>& options) {
    for (const auto option : options) {
        if (argument == option) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::wstring ExecutableDirectoryOf(std::wstring_view modulePath) {
    const auto separator = modulePath.find_last_of(L"\\/");
    if (separator == std::wstring_view::npos) {
        return std::wstring(modulePath);
    }
    return std::wstring(modulePath.substr(0, separator));
}

CommandLineScan ScanCommandLine(const std::vector<std::wstring_view>& arguments) {
    CommandLineScan scan;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const auto argument = arguments[i];
        if (IsOneOf(argument, kLauncherOptions)) {
            scan.launcherRequested = true;
        } else if (!IsOneOf(argument, kEngineOptions)) {
            // An engine option only stays out of the list: every run with arguments and no
            // launcher option is an engine run anyway.
            scan.passThrough.emplace_back(argument);
        }
    }
    return scan;
}

LaunchMode DecideLaunchMode(std::size_t argumentCount, const CommandLineScan& scan) {
    if (argumentCount < 2 || scan.launcherRequested) {
        return LaunchMode::Launcher;
    }
    return LaunchMode::Engine;
}

}  // namespace velmora
