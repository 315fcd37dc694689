#include "engine/engine_run.h"

#include <optional>
#include <utility>

#include "engine/engine_command_line.h"
#include "engine/engine_environment.h"

namespace velmora {
namespace {

// Puts the engine, still suspended, in a job that ends it whenever this program
// ends first, however it ends. Null when the system cannot: it then runs unbound.
UniqueHostHandle BindToProgramLifetime(HostServices& host, NativeHandle engine) {
    auto job = host.CreateKillOnCloseJob();
    if (job && !host.AssignProcessToJob(job.Get(), engine)) {
        job.Reset();
    }
    return job;
}

// Once the engine has ended by itself, what it left running on purpose lives on.
std::optional<ExitCode> WaitForEngine(HostServices& host, UniqueHostHandle engine, UniqueHostHandle lifetime) {
    const auto exitCode = host.WaitForExitCode(engine.Get());
    if (exitCode && lifetime) {
        host.ClearJobLimits(lifetime.Get());
    }
    lifetime.Reset();
    return exitCode;
}

}  // namespace

std::wstring StartFailureText(const std::wstring& enginePath, std::uint32_t error) {
    return L"No se pudo iniciar el motor del juego en:\n" + enginePath + L"\n\nError de Windows: " +
           std::to_wstring(error);
}

ExitCode RunEngine(HostServices& host, const std::wstring& commandLine, const std::wstring& executableDirectory,
                   const std::wstring& enginePath) {
    ProcessStartRequest request;
    request.commandLine = commandLine;
    request.inheritHandles = true;
    request.creationFlags = kCreateNoWindow | kCreateSuspended;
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
    auto lifetime = BindToProgramLifetime(host, result.process.Get());
    if (const auto resumed = host.ResumeStartedProcess(result.thread.Get()); !resumed) {
        host.EndProcess(result.process.Get(), 1);
        result.thread.Reset();
        result.process.Reset();
        host.ShowErrorMessage(StartFailureText(enginePath, resumed.error), kStartFailureCaption);
        return 1;
    }
    result.thread.Reset();
    const auto exitCode = WaitForEngine(host, std::move(result.process), std::move(lifetime));
    if (!exitCode) {
        host.ShowErrorMessage(kUnreadableExitCodeText, kNoEngineCaption);
        return 1;
    }
    return *exitCode;
}

ExitCode RunEngineMode(HostServices& host, const std::wstring& programPath, const std::wstring& executableDirectory,
                       const std::vector<std::wstring>& passThrough, ArgumentVector arguments) {
    const auto enginePath = LocateEngine(host, executableDirectory, programPath);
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
