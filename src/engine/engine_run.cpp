#include "engine/engine_run.h"

#include <optional>
#include <utility>

#include "engine/engine_command_line.h"
#include "engine/engine_environment.h"

namespace velmora {
namespace {

constexpr wchar_t kRunLogName[] = L"\\game_last_run.log";
constexpr wchar_t kPreviousRunLogName[] = L"\\game_previous_run.log";

// Puts the engine, still suspended, in a job that ends it whenever this program
// ends first, however it ends. Null when the system cannot: it then runs unbound.
// A program the engine starts with CREATE_BREAKAWAY_FROM_JOB (a browser view, a crash
// reporter, an overlay) would fail to start in a job that forbids it; allowed, it runs
// outside the job as it asked. Silent breakaway stays off: everything else ends with us.
UniqueHostHandle BindToProgramLifetime(HostServices& host, NativeHandle engine) {
    auto job = host.CreateJob(kJobKillOnClose | kJobBreakawayOk);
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

// The log of the run before stays for whoever asks about a crash after the game was
// started again. A log still open in a running engine cannot be moved, and stays too.
void KeepPreviousRunLog(HostServices& host, const std::wstring& executableDirectory) {
    // No earlier log, or one that cannot be moved: the run goes on as it would anyway.
    static_cast<void>(
        host.MoveFileReplacing(executableDirectory + kRunLogName, executableDirectory + kPreviousRunLogName));
}

}  // namespace

std::wstring StartFailureText(const std::wstring& enginePath, std::uint32_t error) {
    return L"No se pudo iniciar el motor del juego en:\n" + enginePath + L"\n\nError de Windows: " +
           std::to_wstring(error);
}

ExitCode RunEngine(HostServices& host, const std::wstring& commandLine, const std::wstring& executableDirectory,
                   const std::wstring& enginePath) {
    // Windows refuses such a line, but Wine (and so Proton) starts the engine with its
    // last argument cut short. Refused before the logs, which an engine never started
    // has no business touching.
    if (commandLine.size() > kMaxCommandLineLength) {
        host.ShowErrorMessage(StartFailureText(enginePath, kErrorFilenameExceedsRange), kStartFailureCaption);
        return 1;
    }
    ProcessStartRequest request;
    request.commandLine = commandLine;
    request.inheritHandles = true;
    request.creationFlags = kCreateNoWindow | kCreateSuspended;
    request.currentDirectory = executableDirectory;

    KeepPreviousRunLog(host, executableDirectory);
    auto runLog = host.CreateRunLog(executableDirectory + kRunLogName);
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
