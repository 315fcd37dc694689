#include "engine/engine_run.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/crash_report.h"
#include "engine/engine_command_line.h"
#include "engine/engine_environment.h"
#include "engine/installation_check.h"
#include "engine/run_log_rotation.h"
#include "engine/run_record.h"
#include "host/box_caption.h"
#include "host/decimal_text.h"
#include "host/folder_path.h"

namespace velmora {
namespace {

constexpr std::uint32_t kErrorInternalError = 1359;
constexpr std::uint32_t kStartRetryPauseMs = 200;

// What a player can do about the errors a start meets most; none for the others.
const wchar_t* StartFailureHint(std::uint32_t error) {
    switch (error) {
        case 2:
        case 3:
            return L"El archivo o la carpeta no existe: reinstala el juego para recuperarlo.";
        case 5:
            return L"Windows no lo ha permitido: revisa los permisos de la carpeta del juego o si tu antivirus "
                   L"lo está bloqueando.";
        case 193:
        case 216:
            return L"No es un programa de Windows válido para este equipo: reinstala el juego.";
        case kErrorFilenameExceedsRange:
            return L"La línea de comandos del juego es más larga de lo que Windows admite.";
        case 225:
            return L"Tu antivirus lo ha bloqueado porque cree que contiene un virus.";
        case 740:
            return L"Necesita permisos de administrador.";
        case 1260:
            return L"Una directiva de este equipo bloquea el programa.";
        case 4551:
            return L"El control de aplicaciones de Windows (Control inteligente de aplicaciones) lo ha bloqueado.";
        default:
            return nullptr;
    }
}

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
std::optional<ExitCode> ReleaseEngine(HostServices& host, std::optional<ExitCode> exitCode, UniqueHostHandle engine,
                                      UniqueHostHandle lifetime) {
    if (exitCode && lifetime) {
        host.ClearJobLimits(lifetime.Get());
    }
    lifetime.Reset();
    engine.Reset();
    return exitCode;
}

std::optional<ExitCode> WaitForEngine(HostServices& host, UniqueHostHandle engine, UniqueHostHandle lifetime) {
    const auto exitCode = host.WaitForExitCode(engine.Get());
    return ReleaseEngine(host, exitCode, std::move(engine), std::move(lifetime));
}

// A console handle of Windows 7 and earlier: not a kernel handle but a pseudo-handle whose two
// low bits are set. CreateProcessW refuses one in a handle list (error 87), and an engine
// started without a console could not use it anyway.
bool IsConsolePseudoHandle(NativeHandle handle) {
    return (reinterpret_cast<std::uintptr_t>(handle) & 3U) == 3U;
}

// The standard input the engine gets is one it owns: an inheritable handle, which it then
// inherits. Anything else (none, invalid, not inheritable, a console pseudo-handle) would be a
// value that means nothing, or something else, in the engine, so it gets none.
NativeHandle InputForTheEngine(HostServices& host, NativeHandle input) {
    if (input == nullptr || IsConsolePseudoHandle(input) || !host.IsInheritable(input)) {
        return nullptr;
    }
    return input;
}

// Only the run log and the standard input reach the engine: not the handles this program's
// caller left inheritable, nor a pipe whose reader would then wait for the engine's helpers.
std::vector<NativeHandle> HandlesForTheEngine(NativeHandle runLog, NativeHandle input) {
    std::vector<NativeHandle> handles;
    if (runLog != nullptr) {
        handles.push_back(runLog);  // once, though it is both output and error
    }
    if (input != nullptr) {
        handles.push_back(input);
    }
    return handles;
}

// One game per installation and player: a second engine in the same folder would share the
// first one's saves and find its log taken. Held only while the engine runs; a Velmora.exe that
// crashed leaves it abandoned, which the next start takes as free. While it is held, this process
// is announced under the lock's name, so that a settings window can wait for the game it did not
// start and tell how it ended.
class EngineRunClaim {
public:
    EngineRunClaim(HostServices& host, const std::wstring& executableDirectory) : host_(host) {
        const auto name = EngineRunLockName(host, executableDirectory);
        auto lock = host.ClaimNamedLock(name);
        alreadyRunning_ = !lock.has_value();
        if (lock) {
            lock_ = std::move(*lock);  // null where the system could make none: the game runs unguarded
            announcement_ = host.AnnounceThisProcess(EngineRunAnnouncementName(name));
        }
    }
    EngineRunClaim(const EngineRunClaim&) = delete;
    EngineRunClaim& operator=(const EngineRunClaim&) = delete;
    ~EngineRunClaim() { Release(); }

    [[nodiscard]] bool AlreadyRunning() const noexcept { return alreadyRunning_; }
    void Release() noexcept {
        announcement_.Reset();
        if (lock_) {
            host_.ReleaseNamedLock(lock_.Get());
            lock_.Reset();
        }
    }

private:
    HostServices& host_;
    UniqueHostHandle lock_;
    UniqueHostHandle announcement_;
    bool alreadyRunning_ = false;
};

}  // namespace

std::wstring StartFailureText(const std::wstring& enginePath, std::uint32_t error) {
    std::wstring text =
        L"No se pudo iniciar el motor del juego en:\n" + enginePath + L"\n\nError de Windows: " + DecimalText(error);
    if (const auto* hint = StartFailureHint(error)) {
        text += L"\n\n";
        text += hint;
    }
    return text;
}

std::wstring NoEngineText(HostServices& host, const std::wstring& executableDirectory) {
    const auto files = InstallationCheckText(host, executableDirectory);
    return std::wstring(kNoEngineText) + L"\n\n" + (files.empty() ? L"Reinstala el juego para recuperarlo." : files);
}

ExitCode RunEngine(HostServices& host, const std::wstring& commandLine, const std::wstring& executableDirectory,
                   const std::wstring& enginePath, EngineRunOptions options) {
    // Windows refuses such a line, but Wine (and so Proton) starts the engine with its
    // last argument cut short. Refused before the logs, which an engine never started
    // has no business touching.
    if (commandLine.size() > kMaxCommandLineLength) {
        host.ShowErrorMessage(StartFailureText(enginePath, kErrorFilenameExceedsRange),
                              BoxCaption(host, kStartFailureArea));
        return 1;
    }
    EngineRunClaim claim(host, executableDirectory);
    if (claim.AlreadyRunning()) {
        // A second double-click on "Jugar": the game the player is looking for is the running one.
        // Still loading, it has no window to bring: a player who clicked a shortcut is told, so
        // that the click does not seem lost.
        if (!host.BringProgramWindowToFront(enginePath) && host.StartedFromShortcut()) {
            host.ShowErrorMessage(kAlreadyRunningText, BoxCaption(host, kEngineArea));
        }
        return 0;
    }
    // Without a window this program cannot be asked at shutdown or sign-out, only ended, and
    // its job would then take the game down before the game could save. Last in line, the
    // game (at the usual level) is asked first.
    host.SetShutdownOrder(kShutdownLevelLastApplication, kShutdownNoRetry);

    // A player who started the game from a shortcut is told of a crash by this program's own box:
    // Windows' crash dialog for the engine would only come first and say less. The engine inherits
    // the error mode; the boxes that name a missing DLL stay as they are.
    const bool fromShortcut = host.StartedFromShortcut();
    if (fromShortcut) {
        host.KeepCrashDialogFromChildren();
    }
    // Before the engine starts: a settings window's word of it is this program's, not the engine's.
    const auto starter = TakeRunStarter(host, fromShortcut);
    // Under Wine (and so Proton) a debugger's round trip breaks an engine's own handling of its
    // exceptions after the first one (seen with Wine 8.0): there the engine runs without one,
    // unless the player asks for it (the tests of the dumps do).
    if (options.crashDumps && host.WineVersion() && host.ReadEnvironmentVariable(kCrashDumpsUnderWine) != L"1") {
        options.crashDumps = false;
    }

    ProcessStartRequest request;
    request.commandLine = commandLine;
    request.creationFlags = kCreateNoWindow | kCreateSuspended | (options.crashDumps ? kCreateDebugOnlyThisProcess : 0U);
    request.currentDirectory = FolderToStandIn(executableDirectory);

    auto rotation = RotateRunLogs(host, executableDirectory);
    auto runLog = rotation.newLogAllowed ? host.CreateRunLog(rotation.last) : UniqueHostHandle();
    const bool logCreated = static_cast<bool>(runLog);
    // The log of this run, for the crash box: none when no file could be written for it.
    std::optional<std::wstring> runLogPath;
    if (logCreated) {
        runLogPath = rotation.last;
    } else {
        // The last log's name cannot be written (a program holds it without sharing writing, an
        // engine still writes it): the logs go back as they were, and this run writes beside them.
        rotation = UndoRotation(host, rotation, false);
        if (auto fallback = CreateFallbackRunLog(host, executableDirectory)) {
            runLog = std::move(fallback->handle);
            runLogPath = std::move(fallback->path);
        }
    }
    NativeHandle input = InputForTheEngine(host, host.StandardInput());
    // Without one of the caller's to pass on, the engine reads the NUL device: a read ends at once
    // with end of file. With none at all, Windows may give a console engine one from a console
    // host that never answers, and its first read would wait for ever.
    UniqueHostHandle nullInput;
    if (input == nullptr) {
        nullInput = host.OpenNullInput();
        input = nullInput.Get();
    }
    // The input is the engine's own whether or not a log could be made: never a handle it
    // inherits without knowing it.
    request.standardHandles = StandardHandles{input, runLog.Get(), runLog.Get()};
    request.inheritedHandles = HandlesForTheEngine(runLog.Get(), input);
    auto result = host.StartProcess(request);
    // Wine, on a busy machine, now and then cannot lay out a new process's memory and fails the
    // start with ERROR_INTERNAL_ERROR before the process exists; Windows has no such failure.
    // Players run games under Wine and Proton too, and the engine never started: it is started
    // once more after a moment.
    if (!result.started && result.error == kErrorInternalError) {
        host.Pause(kStartRetryPauseMs);
        result = host.StartProcess(request);
    }
    // Only the engine holds its log open from here on: it was the one handle it inherited. Its
    // debugger keeps it too, for the lines the engine sends to OutputDebugString.
    if (!options.crashDumps || !result.started) {
        runLog.Reset();
    }
    nullInput.Reset();

    if (!result.started) {
        if (logCreated) {
            static_cast<void>(UndoRotation(host, rotation, true));
        } else if (runLogPath) {
            static_cast<void>(host.RemoveFile(*runLogPath));  // this start's own, and empty
        }
        host.ShowErrorMessage(StartFailureText(enginePath, result.error), BoxCaption(host, kStartFailureArea));
        return 1;
    }
    FinishRotation(host, rotation);
    auto lifetime = BindToProgramLifetime(host, result.process.Get());
    if (const auto resumed = host.ResumeStartedProcess(result.thread.Get()); !resumed) {
        host.EndProcess(result.process.Get(), 1);
        result.thread.Reset();
        result.process.Reset();
        host.ShowErrorMessage(StartFailureText(enginePath, resumed.error), BoxCaption(host, kStartFailureArea));
        return 1;
    }
    result.thread.Reset();
    // While the game runs, never before it starts: a start is not made to wait for these.
    const RecordedRun run{host.LocalNow(), std::nullopt, starter, std::nullopt,
                          runLogPath ? std::wstring(FileNameOf(*runLogPath)) : std::wstring(),
                          {}, {}};
    RecordRunStart(host, executableDirectory, run);
    if (logCreated) {
        RemoveFallbacksBeforePreviousRun(host, executableDirectory);
    }
    std::optional<ExitCode> exitCode;
    std::wstring fault;
    std::wstring dump;
    if (options.crashDumps) {
        const auto dumpName = CrashDumpName(run.started);
        const auto debugged = host.DebugEngine(result.process.Get(), runLog.Get(),
                                               JoinPath(executableDirectory, DumpPathInGame(dumpName)));
        runLog.Reset();
        exitCode = ReleaseEngine(host, debugged.exitCode, std::move(result.process), std::move(lifetime));
        if (debugged.crash) {
            fault = FaultPlace(debugged.faultModule, debugged.faultOffset);
            dump = debugged.dumpWritten ? dumpName : std::wstring();
        }
    } else {
        exitCode = WaitForEngine(host, std::move(result.process), std::move(lifetime));
    }
    // Before the next start may begin, which writes the record too.
    if (exitCode) {
        RecordRunEnd(host, executableDirectory, run.started, *exitCode, fault, dump);
    }
    // The game has ended: the next start may begin, though a crash box may still be up.
    claim.Release();
    if (!exitCode) {
        host.ShowErrorMessage(kUnreadableExitCodeText, BoxCaption(host, kEngineArea));
        return 1;
    }
    // Only a log this run wrote is named: without one, the last log holds an earlier run.
    ReportCrashToShortcutPlayer(host, *exitCode, fromShortcut, runLogPath, executableDirectory, enginePath,
                                CrashPlaceText(fault, dump));
    return *exitCode;
}

ExitCode RunEngineMode(HostServices& host, const std::wstring& programPath, const std::wstring& executableDirectory,
                       const std::vector<std::wstring>& passThrough, ArgumentVector arguments) {
    const auto enginePath = LocateEngine(host, executableDirectory, programPath);
    if (!enginePath) {
        host.ShowErrorMessage(NoEngineText(host, executableDirectory), BoxCaption(host, kEngineArea));
        arguments.Release();
        return 1;
    }
    PrepareEngineEnvironment(host, executableDirectory);
    const auto commandLine = BuildEngineCommandLine(*enginePath, executableDirectory, passThrough);
    arguments.Release();
    return RunEngine(host, commandLine, executableDirectory, *enginePath);
}

}  // namespace velmora
