#include "launcher/launcher_mode.h"

#include <array>

namespace velmora {
namespace {

bool StartScript(HostServices& host, const std::wstring& executableDirectory, const wchar_t* runtime,
                 const std::wstring& scriptPath, std::uint32_t creationFlags) {
    ProcessStartRequest request;
    request.commandLine = std::wstring(runtime) + L" \"" + scriptPath + L"\"";
    request.inheritHandles = false;
    request.creationFlags = creationFlags;
    request.currentDirectory = executableDirectory;
    // The launcher lives on by itself: its handles close as the result goes out of scope.
    return host.StartProcess(request).started;
}

}  // namespace

bool TryLaunchGui(HostServices& host, const std::wstring& executableDirectory) {
    const std::wstring windowlessScript = executableDirectory + L"\\olm_launcher.pyw";
    const std::wstring consoleScript = executableDirectory + L"\\olm_launcher.py";
    const std::wstring settingsScript = executableDirectory + L"\\olm_settings.py";
    for (const auto* path : std::array{&windowlessScript, &consoleScript, &settingsScript}) {
        if (!host.PathExists(*path)) {
            return false;
        }
    }
    // pythonw and python are found by the system's search for a bare name, which looks in the
    // program's folder, then in this process's current folder: the caller's, wherever that was
    // (Downloads, a console opened anywhere). Ours instead, so nothing from there is run.
    if (!host.SetCurrentFolder(executableDirectory)) {
        return false;
    }
    return StartScript(host, executableDirectory, L"pythonw", windowlessScript, 0) ||
           StartScript(host, executableDirectory, L"python", consoleScript, kCreateNoWindow);
}

ExitCode RunLauncherMode(HostServices& host, const std::wstring& executableDirectory, ArgumentVector arguments) {
    if (TryLaunchGui(host, executableDirectory)) {
        arguments.Release();
        return 0;
    }
    host.ShowErrorMessage(kLauncherFailureText, kLauncherFailureCaption);
    arguments.Release();
    return 1;
}

}  // namespace velmora
