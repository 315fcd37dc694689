#include "engine/engine_run.h"

#include "engine/engine_command_line.h"
#include "engine/engine_environment.h"

namespace velmora {

std::wstring StartFailureText(const std::wstring& enginePath, std::uint32_t error) {
    return L"No se pudo iniciar el motor del juego en:\n" + enginePath + L"\n\nError de Windows: " +
           std::to_wstring(error);
}

ExitCode RunEngine(HostServices& host, const std::wstring& commandLine, const std::wstring& executableDirectory,
                   const std::wstring& enginePath) {
    ProcessStartRequest request;
    request.commandLine = commandLine;
    request.inheritHandles = true;
    request.creationFlags = kCreateNoWindow;
    request.currentDirectory = executableDirectory;

    auto runLog = host.CreateRunLog(executableDirectory + L"\\game_last_run.log");
    if (runLog) {
        request.standardHandles = StandardHandles{host.StandardInput(), runLog.Get(), runLog.Get()};
    }
    auto result = host.StartProcess(request);
    // The engine holds the only open handle to its log from here on.
    runLog.Reset();

    if (!result.started) {
        host.ShowErrorMessage(StartFailureText(enginePath, result.error), kStartFailureCaption);
        return 1;
    }
    result.thread.Reset();
    return host.WaitForExitCode(result.process.Get());
}

ExitCode RunEngineMode(HostServices& host, const std::wstring& executableDirectory,
                       const std::vector<std::wstring>& passThrough, ArgumentVector arguments) {
    const auto enginePath = LocateEngine(host, executableDirectory);
    if (!enginePath) {
        host.ShowErrorMessage(kNoEngineText, kNoEngineCaption);
        arguments.Release();
        return 1;
    }
    PrepareEngineEnvironment(host, executableDirectory);
    const auto commandLine = BuildEngineCommandLine(*enginePath, executableDirectory, passThrough);
    arguments.Release();
    return RunEngine(host, commandLine, executableDirectory, *enginePath);
}

}  // namespace velmora
