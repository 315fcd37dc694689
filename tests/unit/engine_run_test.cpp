/*
 * Follows one run of the game from the folder's lock to its release, with FakeHostServices
 * standing in for Windows. A good run claims the lock, moves the old logs, starts the engine
 * suspended, binds it to a job, resumes it, waits, and then gives everything back in order. Most
 * tests make one of those steps fail and check the returned code, the boxes, the log files and
 * that no handle stays open. The rest cover the choice of engine in RunEngineMode, the texts for a
 * failed start and the name of the lock.
 */
#include "engine/engine_run.h"
#include "engine/run_log_rotation.h"

#include <gtest/gtest.h>

#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;
using testing::ScriptedStart;

// Written without a trailing backslash, which the joined paths below rely on.
const std::wstring kDir = L"C:\\Juegos\\Velmora";
const std::wstring kEngine = kDir + L"\\bin\\olm_engine.exe";
const std::wstring kLog = kDir + L"\\game_last_run.log";
const std::wstring kPreviousLog = kDir + L"\\game_previous_run.log";
// A name in use only while the logs are being moved. The tests want it gone after a good start, a
// failed start and a start that found the log in use.
const std::wstring kSetAsideLog = kDir + L"\\game_previous_run.log.tmp";
// The extra argument shows that the command line reaches the engine as given and is not rebuilt
// from the engine's path.
const std::wstring kCommandLine = L"\"" + kEngine + L"\" x";
const std::wstring kProgram = kDir + L"\\Velmora.exe";

// 3221225477 is 0xC0000005, a crash code. It brings no box here because the fake's run does not
// come from a shortcut, and it must come back with all 32 bits.
TEST(RunEngine, StartsHiddenWithBothStreamsInTheLogAndPassesTheExitCodeOn) {
    for (const ExitCode code : {ExitCode{0}, ExitCode{1}, ExitCode{3}, ExitCode{3221225477U}}) {
        FakeHostServices host;
        host.exitCode = code;
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), code);

        ASSERT_EQ(host.processStarts.size(), 1U);
        const auto& start = host.processStarts[0];
        EXPECT_EQ(start.commandLine, kCommandLine);
        // Suspended, so that the engine can be put in its job before it runs any code of its own;
        // without a window, so that no console appears beside the game.
        EXPECT_EQ(start.creationFlags, kCreateNoWindow | kCreateSuspended);
        EXPECT_EQ(start.currentDirectory, kDir);
        ASSERT_TRUE(start.standardHandles.has_value());
        EXPECT_EQ(start.standardHandles->output, host.lastRunLog);
        EXPECT_EQ(start.standardHandles->error, host.lastRunLog);
        EXPECT_EQ(start.standardHandles->input, host.standardInputHandle);
        // The log serves as both output and error but is listed once.
        const std::vector<NativeHandle> inherited{host.lastRunLog, host.standardInputHandle};
        EXPECT_EQ(start.inheritedHandles, inherited);
        EXPECT_TRUE(host.messageBoxes.empty());
        EXPECT_TRUE(host.openHandles.empty());
    }
}

TEST(RunEngine, OnlyTheLogOnceAndAnInheritableStandardInputReachTheEngine) {
    const auto input = reinterpret_cast<NativeHandle>(std::uintptr_t{0x50});
    // All bits set is the value of INVALID_HANDLE_VALUE, which Windows may hand out in place of a
    // real handle.
    const auto invalid = reinterpret_cast<NativeHandle>(~std::uintptr_t{0});
    // Windows 7's console input: a pseudo-handle with both low bits set, inheritable as far as
    // GetHandleInformation tells.
    const auto consoleInput = reinterpret_cast<NativeHandle>(std::uintptr_t{0x3});
    // 0x0F also ends in two set bits, so a check for the single value 0x3 would not be enough. The
    // ordinary input, 0x50, has both of them clear.
    const auto consoleInputHigher = reinterpret_cast<NativeHandle>(std::uintptr_t{0x0F});
    struct Case {
        const char* name;
        bool logCreatable;
        NativeHandle standardInput;
        // Stays true for the console handles: they have to be turned down for their low bits, as
        // the question about inheritance would let them through.
        bool inputInheritable;
        bool withLog;
        bool withInput;
    };
    const Case cases[] = {
        {"log and input", true, input, true, true, true},
        {"an input that cannot be inherited", true, input, false, true, false},
        {"no input", true, nullptr, true, true, false},
        {"an invalid input", true, invalid, false, true, false},
        {"no log", false, input, true, false, true},
        {"neither", false, nullptr, true, false, false},
        {"a console pseudo-handle", true, consoleInput, true, true, false},
        {"another console pseudo-handle", true, consoleInputHigher, true, true, false},
        {"a console pseudo-handle, no log", false, consoleInput, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.runLogCreatable = c.logCreatable;
        host.standardInputHandle = c.standardInput;
        if (!c.inputInheritable) {
            host.notInheritable.insert(c.standardInput);
        }
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0U);
        ASSERT_EQ(host.processStarts.size(), 1U);
        const auto& start = host.processStarts[0];
        // Compared as a whole list, so the order counts as well: the log first, then whichever
        // input is used.
        std::vector<NativeHandle> expected;
        if (c.withLog) {
            expected.push_back(host.lastRunLog);
        }
        if (c.withInput) {
            expected.push_back(c.standardInput);
        }
        // Without the caller's input, the NUL device: an input that ends at once, listed like any other.
        if (!c.withInput) {
            expected.push_back(host.lastNullInput);
        }
        EXPECT_EQ(start.inheritedHandles, expected) << "with nothing listed, nothing is inherited";
        // The NUL device is opened just when it is needed, since a handle opened for nothing would
        // also have to be closed.
        EXPECT_EQ(host.CallsStartingWith(L"OpenNullInput").size(), c.withInput ? 0U : 1U);
        // The engine never gets a handle value it does not own, log or no log.
        ASSERT_TRUE(start.standardHandles.has_value());
        EXPECT_EQ(start.standardHandles->input, c.withInput ? c.standardInput : host.lastNullInput);
        EXPECT_EQ(start.standardHandles->output, c.withLog ? host.lastRunLog : nullptr);
        EXPECT_TRUE(host.openHandles.empty());
    }
}

// On Windows "X:" alone means the current folder of that drive, not its root, so the working
// directory needs a backslash added. The log's path must not get a second one: "X:" becomes
// "X:\game_last_run.log".
TEST(RunEngine, AtADriveRootTheEngineStartsInTheRootAndItsLogLiesThere) {
    FakeHostServices host;
    const std::wstring engine = L"X:\\bin\\olm_engine.exe";
    EXPECT_EQ(RunEngine(host, L"\"" + engine + L"\"", L"X:", engine), 0U);
    ASSERT_EQ(host.processStarts.size(), 1U);
    EXPECT_EQ(host.processStarts[0].currentDirectory, L"X:\\");
    EXPECT_EQ(host.CallsStartingWith(L"CreateRunLog"),
              std::vector<std::wstring>{L"CreateRunLog X:\\game_last_run.log"});
}

TEST(RunEngine, BindsTheSuspendedEngineToItsOwnLifetimeThenLetsItRunAndReleasesItWhenItEnds) {
    FakeHostServices host;
    // A second fake works out the lock's name, so that its calls do not end up in the list under
    // test.
    FakeHostServices names;
    const auto lockName = EngineRunLockName(names, kDir);
    static_cast<void>(RunEngine(host, kCommandLine, kDir, kEngine));
    // The whole list is compared, so a call added, dropped or moved in RunEngine has to be matched
    // here. The lock comes first because a second start must change nothing. Our handle to the log
    // is closed once the engine has its own. The job is assigned before the resume, so no child of
    // the engine can start outside it. The job's limits are cleared before its handle is closed,
    // because kill-on-close would otherwise end whatever the finished game left running in it.
    const std::vector<std::wstring> expected{
        L"IdentityOf " + kDir,
        L"ClaimNamedLock " + lockName,
        L"AnnounceThisProcess " + lockName + L"-process",
        L"SetShutdownOrder 256 1",
        L"StartedFromShortcut",
        L"ReadEnvironmentVariable VELMORA_STARTED_BY",
        L"FileSize " + kLog,
        L"CreateRunLog " + kLog,
        L"StandardInput",
        L"IsInheritable stdin",
        L"StartProcess " + kCommandLine,
        L"CloseHandle log",
        L"CreateJob " + std::to_wstring(kJobKillOnClose | kJobBreakawayOk),
        L"AssignProcessToJob job process",
        L"ResumeStartedProcess thread",
        L"CloseHandle thread",
        // While the game runs: the record of runs says it started, and the numbered logs of
        // earlier runs, if any, are cleared away.
        L"ReadFileRange " + kDir + L"\\game_runs.txt",
        L"RemoveFile " + kDir + L"\\.game_runs.tmp",
        L"WriteNewFile " + kDir + L"\\.game_runs.tmp",
        L"ReplaceFileWith " + kDir + L"\\.game_runs.tmp " + kDir + L"\\game_runs.txt",
        L"StampOf " + FallbackRunLogPath(kDir, 2),
        L"StampOf " + FallbackRunLogPath(kDir, 3),
        L"StampOf " + FallbackRunLogPath(kDir, 4),
        L"StampOf " + FallbackRunLogPath(kDir, 5),
        L"StampOf " + FallbackRunLogPath(kDir, 6),
        L"StampOf " + FallbackRunLogPath(kDir, 7),
        L"StampOf " + FallbackRunLogPath(kDir, 8),
        L"StampOf " + FallbackRunLogPath(kDir, 9),
        L"WaitForExitCode process",
        L"ClearJobLimits job",
        L"CloseHandle job",
        L"CloseHandle process",
        // Its end, before the next start may write the record too.
        L"ReadFileRange " + kDir + L"\\game_runs.txt",
        L"RemoveFile " + kDir + L"\\.game_runs.tmp",
        L"WriteNewFile " + kDir + L"\\.game_runs.tmp",
        L"ReplaceFileWith " + kDir + L"\\.game_runs.tmp " + kDir + L"\\game_runs.txt",
        L"CloseHandle announcement",
        L"ReleaseNamedLock lock",
        L"CloseHandle lock",
    };
    // The record of runs is written under a temporary name and then put in place of the old one,
    // so a write cut short leaves the old record whole. Its second update happens while the lock
    // is still held, which keeps two runs from writing it at once.
    EXPECT_EQ(host.calls, expected);
}

// Kill-on-close ends the engine when this program goes, even if it goes by being ended itself.
// With the breakaway flag a child leaves the job only if it is created with
// CREATE_BREAKAWAY_FROM_JOB; any other child stays bound.
TEST(RunEngine, TheJobEndsTheEngineWithUsButLetsItsChildrenBreakAwayOnlyWhenTheyAsk) {
    FakeHostServices host;
    static_cast<void>(RunEngine(host, kCommandLine, kDir, kEngine));
    ASSERT_TRUE(host.jobLimitFlags.has_value());
    EXPECT_EQ(*host.jobLimitFlags, kJobKillOnClose | kJobBreakawayOk);
    // JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK would let everything escape.
    EXPECT_EQ(*host.jobLimitFlags & 0x00001000U, 0U);
}

// Windows works from high shutdown levels down to low ones, and a program starts out at 0x280. At
// 0x100 this one comes after the game. If it were ended earlier, its job would close and take the
// game down before the game had been asked.
TEST(RunEngine, AtShutdownTheGameIsAskedBeforeThisProgramIsEnded) {
    FakeHostServices host;
    static_cast<void>(RunEngine(host, kCommandLine, kDir, kEngine));
    // 0x100, the lowest level for applications, and SHUTDOWN_NORETRY.
    EXPECT_EQ(host.CallsStartingWith(L"SetShutdownOrder"), std::vector<std::wstring>{L"SetShutdownOrder 256 1"});
    EXPECT_LT(host.IndexOfCall(L"SetShutdownOrder"), host.IndexOfCall(L"StartProcess"));
}

// The two logs' contents before and after a run; "" for a file that is not there.
struct LogFiles {
    std::string last;
    std::string previous;
    // The comparisons in the tests need this; C++20 derives the unequal form from it.
    bool operator==(const LogFiles&) const = default;
};

// An empty string means the file is not created at all, so an existing but empty log cannot be set
// up this way.
void PutLogs(FakeHostServices& host, const LogFiles& logs) {
    if (!logs.last.empty()) {
        host.AddFile(kLog, logs.last);
    }
    if (!logs.previous.empty()) {
        host.AddFile(kPreviousLog, logs.previous);
    }
}

LogFiles LogsOf(const FakeHostServices& host) {
    // Gives "" for a path that does not exist, "?" for one that exists without recorded content,
    // and otherwise the content. A missing log and an empty one therefore read the same, and a
    // test that must tell them apart asks existingPaths.
    const auto contentOf = [&host](const std::wstring& path) {
        const auto found = host.files.find(path);
        return host.existingPaths.count(path) == 0 ? std::string() : (found == host.files.end() ? "?" : found->second);
    };
    return {contentOf(kLog), contentOf(kPreviousLog)};
}

// With both logs there, "crash" takes the place of "older", which is lost. With only the previous
// log there is nothing to move, so it has to stay: a start must not wipe the one log the player
// still has.
TEST(RunEngine, AStartedEngineMovesTheLastLogToThePreviousOneAndNothingIsLeftAside) {
    struct Case {
        const char* name;
        LogFiles before;
        LogFiles after;  // the new log is empty in the fake: the engine writes it
    };
    const Case cases[] = {
        {"both logs", {"crash", "older"}, {"", "crash"}},
        {"only the last", {"crash", ""}, {"", "crash"}},
        {"only the previous", {"", "older"}, {"", "older"}},
        {"none", {"", ""}, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        PutLogs(host, c.before);
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0U);
        EXPECT_EQ(LogsOf(host), c.after);
        // The expected "" would also fit a missing file, so the new log's presence is checked on
        // its own.
        EXPECT_TRUE(host.existingPaths.count(kLog)) << "the new log";
        EXPECT_FALSE(host.existingPaths.count(kSetAsideLog));
    }
}

TEST(RunEngine, ALogStillOpenInARunningEngineIsNeitherMovedNorEmptiedAndTheEngineRunsWithoutIt) {
    FakeHostServices host;
    PutLogs(host, {"running", "older"});
    // Stands for an engine that still has the log open. Its file must keep its name and its
    // content, so this run has to find another place to write.
    host.filesInUse = {kLog};
    host.exitCode = 3;
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 3U);
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_EQ(LogsOf(host), (LogFiles{"running", "older"}));
    EXPECT_FALSE(host.existingPaths.count(kSetAsideLog));
    // Stops the test before processStarts[0] is read from an empty list.
    ASSERT_EQ(host.processStarts.size(), 1U);
    // This run writes beside it.
    EXPECT_NE(host.processStarts[0].standardHandles->output, nullptr);
    EXPECT_EQ(host.files[kDir + L"\\game_last_run-2.log"], "");
}

// The logs are moved before the start is tried, so a failed start has to undo the move: the new
// log is removed and the old ones go back to their names. Otherwise a player who tries again and
// again would lose the log of the crash that matters.
TEST(RunEngine, AnEngineThatCannotStartLeavesBothLogsAsTheyWereEvenTwiceInARow) {
    const LogFiles cases[] = {{"crash", "older"}, {"crash", ""}, {"", "older"}, {"", ""}};
    for (const auto& before : cases) {
        SCOPED_TRACE(before.last + "|" + before.previous);
        FakeHostServices host;
        PutLogs(host, before);
        host.starts = {ScriptedStart{false, 193}, ScriptedStart{false, 193}};
        // Both attempts share one fake, so the second begins with what the first left behind.
        // Without the undo, the first failure would already have turned "crash" and "older" into
        // an empty log and "crash".
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 1U);
            EXPECT_EQ(LogsOf(host), before);
            EXPECT_FALSE(host.existingPaths.count(kSetAsideLog));
        }
        EXPECT_EQ(host.messageBoxes.size(), 2U);
        // The logs are put back before the box is shown, because the box stays open for as long as
        // the player leaves it.
        EXPECT_LT(host.IndexOfCall(L"RemoveFile " + kLog), host.IndexOfCall(L"ShowErrorMessage"));
    }
}

// Shows that these same logs do move when the engine starts, so the test above cannot pass merely
// because nothing was ever moved.
TEST(RunEngine, TheTwinOfAFailedStartWithTheSameLogsMovesThem) {
    FakeHostServices host;
    PutLogs(host, {"crash", "older"});
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0U);
    EXPECT_NE(LogsOf(host), (LogFiles{"crash", "older"}));
}

TEST(RunEngine, ACommandLineLongerThanTheSystemTakesIsRefusedBeforeAnyLogIsTouched) {
    const std::wstring head = L"\"" + kEngine + L"\" ";
    struct Case {
        std::size_t length;
        bool starts;
    };
    // Windows' own limit, written out: 32,767 characters with the terminating NUL.
    for (const auto& c : {Case{32765, true}, Case{32766, true}, Case{32767, false}, Case{100000, false}}) {
        SCOPED_TRACE(c.length);
        // Pads the line to the exact length. The quoted path and the space take 39 characters, so
        // a length of 32,766 needs 32,727 times the letter x.
        const std::wstring commandLine = head + std::wstring(c.length - head.size(), L'x');
        ASSERT_EQ(commandLine.size(), c.length);
        FakeHostServices host;
        host.exitCode = 0;
        EXPECT_EQ(RunEngine(host, commandLine, kDir, kEngine), c.starts ? 0U : 1U);
        EXPECT_EQ(host.processStarts.size(), c.starts ? 1U : 0U);
        if (c.starts) {
            ASSERT_EQ(host.processStarts.size(), 1U);
            EXPECT_EQ(host.processStarts[0].commandLine, commandLine);
            EXPECT_TRUE(host.messageBoxes.empty());
        } else {
            ASSERT_EQ(host.messageBoxes.size(), 1U);
            EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Error de inicio");
            // No start was tried, so Windows gave no error. RunEngine reports 206 itself, the
            // number whose hint speaks of the command line's length.
            EXPECT_EQ(host.messageBoxes[0].text, StartFailureText(kEngine, 206));
            // The length has to be checked before these steps, so that a refusal has nothing to
            // undo.
            EXPECT_TRUE(host.CallsStartingWith(L"MoveFileReplacing").empty());
            EXPECT_TRUE(host.CallsStartingWith(L"CreateRunLog").empty());
            EXPECT_TRUE(host.CallsStartingWith(L"SetShutdownOrder").empty());
        }
    }
}

// The job is an extra: whether it cannot be made or cannot take the engine, the game must still
// run and pass its code on.
TEST(RunEngine, WithoutAJobTheEngineRunsUnboundAsBefore) {
    struct Case {
        const char* name;
        bool creatable;
        bool assignable;
    };
    for (const auto& c : {Case{"no job", false, true}, Case{"not assignable", true, false}}) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.jobCreatable = c.creatable;
        host.jobAssignable = c.assignable;
        host.exitCode = 3;
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 3U);
        EXPECT_TRUE(host.messageBoxes.empty());
        EXPECT_EQ(host.CallsStartingWith(L"ResumeStartedProcess").size(), 1U);
        // With no engine in a job there are no limits to lift.
        EXPECT_TRUE(host.CallsStartingWith(L"ClearJobLimits").empty());
        EXPECT_TRUE(host.openHandles.empty());
        if (!c.assignable) {
            EXPECT_LT(host.IndexOfCall(L"CloseHandle job"), host.IndexOfCall(L"ResumeStartedProcess"))
                << "an empty job is let go before the engine runs";
        }
    }
}

// At this point the process exists but has run nothing. Left alone it would stay suspended for
// good, so it is ended, and the player gets the same box as for a start that failed outright.
TEST(RunEngine, AnEngineThatCannotBeResumedIsEndedAndReportedAsAFailedStart) {
    FakeHostServices host;
    host.resume = {false, 31};
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Error de inicio");
    EXPECT_EQ(host.messageBoxes[0].text, StartFailureText(kEngine, 31));
    // Ended before the box, which holds up everything after it until it is closed.
    EXPECT_LT(host.IndexOfCall(L"EndProcess process"), host.IndexOfCall(L"ShowErrorMessage"));
    EXPECT_TRUE(host.CallsStartingWith(L"WaitForExitCode").empty());
    EXPECT_TRUE(host.CallsStartingWith(L"ClearJobLimits").empty()) << "the job, if any, takes it down too";
    EXPECT_TRUE(host.openHandles.empty());
}

TEST(RunEngine, AnUnreadableExitCodeIsAFailureNotSuccess) {
    FakeHostServices host;
    // Without a value the fake's wait yields no exit code.
    host.exitCode.reset();
    // The result must not be 0, which a caller would read as a good end. The caption differs from
    // that of a failed start because the engine did run.
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Motor");
    EXPECT_EQ(host.messageBoxes[0].text, L"No se pudo leer el código de salida del motor del juego.");
    EXPECT_TRUE(host.CallsStartingWith(L"ClearJobLimits").empty()) << "an engine not known to have ended goes with us";
    EXPECT_TRUE(host.openHandles.empty());
}

// A missing log costs the output and nothing else: the game still starts, keeps the caller's input
// and shows no box.
TEST(RunEngine, WithoutALogTheEngineStartsWithNoOutputAndItsOwnInput) {
    FakeHostServices host;
    host.runLogCreatable = false;
    host.exitCode = 7;
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 7U);
    ASSERT_EQ(host.processStarts.size(), 1U);
    const auto& start = host.processStarts[0];
    ASSERT_TRUE(start.standardHandles.has_value());
    EXPECT_EQ(start.standardHandles->input, host.standardInputHandle);
    EXPECT_EQ((std::pair{start.standardHandles->output, start.standardHandles->error}),
              (std::pair<NativeHandle, NativeHandle>{nullptr, nullptr}));
    // The caller's input is inherited only as the engine's input.
    EXPECT_EQ(start.inheritedHandles, std::vector<NativeHandle>{host.standardInputHandle});
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST(RunEngine, AFailedStartShowsThePathAndTheErrorNumber) {
    FakeHostServices host;
    // One scripted failure, with an error that is not tried again.
    host.starts = {ScriptedStart{false, 5}};
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Error de inicio");
    EXPECT_EQ(host.messageBoxes[0].text,
              L"No se pudo iniciar el motor del juego en:\nC:\\Juegos\\Velmora\\bin\\olm_engine.exe\n\n"
              L"Error de Windows: 5\n\nWindows no lo ha permitido: revisa los permisos de la carpeta del juego o si "
              L"tu antivirus lo está bloqueando.");
    // The log's handle must not stay open behind a box that waits for the player.
    EXPECT_LT(host.IndexOfCall(L"CloseHandle log"), host.IndexOfCall(L"ShowErrorMessage"));
    EXPECT_TRUE(host.openHandles.empty());
}

// Error 1359 earns one more try after a pause of 200 milliseconds. A second failure is reported
// like any other, so a start that keeps failing cannot loop.
TEST(RunEngine, AStartWineFailsBeforeTheEngineExistsIsMadeOnceMore) {
    struct Case {
        // Once the scripted starts run out the fake starts the engine normally, which is why a
        // single failure in the first row ends in a good run.
        std::vector<ScriptedStart> starts;
        ExitCode exitCode;
        std::size_t tries;
        bool box;
    };
    const Case cases[] = {
        {{ScriptedStart{false, 1359}}, 0, 2, false},                             // then it starts
        {{ScriptedStart{false, 1359}, ScriptedStart{false, 1359}}, 1, 2, true},  // once more only
        {{ScriptedStart{false, 5}}, 1, 1, true},  // the twin: any other failure is told at once
    };
    for (const auto& c : cases) {
        FakeHostServices host;
        host.starts = {c.starts.begin(), c.starts.end()};
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), c.exitCode);
        EXPECT_EQ(host.processStarts.size(), c.tries);
        EXPECT_EQ(host.messageBoxes.size(), c.box ? 1U : 0U);
        // An index below the number of calls means the call was made, so the pause must appear
        // exactly when there was a second try.
        EXPECT_EQ(host.IndexOfCall(L"Pause 200") < host.calls.size(), c.tries == 2);
        EXPECT_TRUE(host.openHandles.empty());
    }
}

TEST(StartFailureText, AddsWhatThePlayerCanDoForTheErrorsTheyMeet) {
    const std::wstring head = L"No se pudo iniciar el motor del juego en:\nE\n\nError de Windows: ";
    const std::wstring missing = L"El archivo o la carpeta no existe: reinstala el juego para recuperarlo.";
    const std::wstring notAProgram = L"No es un programa de Windows válido para este equipo: reinstala el juego.";
    struct Case {
        // Unsigned, as Windows error numbers are: the last row's 4294967295 must be printed like
        // that and not as -1.
        std::uint32_t error;
        std::wstring hint;  // empty: none
    };
    const Case cases[] = {
        {2, missing},
        {3, missing},
        {5,
         L"Windows no lo ha permitido: revisa los permisos de la carpeta del juego o si tu antivirus lo está "
         L"bloqueando."},
        {193, notAProgram},
        {216, notAProgram},
        {206, L"La línea de comandos del juego es más larga de lo que Windows admite."},
        {225, L"Tu antivirus lo ha bloqueado porque cree que contiene un virus."},
        {740, L"Necesita permisos de administrador."},
        {1260, L"Una directiva de este equipo bloquea el programa."},
        {4551, L"El control de aplicaciones de Windows (Control inteligente de aplicaciones) lo ha bloqueado."},
        {0, L""},
        {31, L""},
        {4294967295U, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // The hint brings its own blank line. For 740 the text goes on with "\n\nNecesita permisos
        // de administrador.", while for 31 it ends right after the number, with no empty lines
        // behind it.
        const std::wstring expected = head + std::to_wstring(c.error) + (c.hint.empty() ? L"" : L"\n\n" + c.hint);
        EXPECT_EQ(StartFailureText(L"E", c.error), expected);
    }
}

// The search for an engine comes before any change to the environment, the DLL search folder or
// the shutdown order, so giving up leaves nothing to restore.
TEST(RunEngineMode, NoEngineShowsTheMotorBoxAndChangesNothing) {
    FakeHostServices host;
    host.arguments = std::vector<std::wstring>{L"Velmora.exe", L"--play"};
    EXPECT_EQ(RunEngineMode(host, kProgram, kDir, {}, host.CommandLineArguments()), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Motor");
    EXPECT_EQ(host.messageBoxes[0].text,
              L"No se encontro bin\\olm_engine.exe ni olm.exe.\n\nReinstala el juego para recuperarlo.");
    EXPECT_TRUE(host.CallsStartingWith(L"WriteEnvironmentVariable").empty());
    EXPECT_TRUE(host.CallsStartingWith(L"SetDllSearchDirectory").empty());
    EXPECT_TRUE(host.CallsStartingWith(L"SetShutdownOrder").empty());
    EXPECT_TRUE(host.processStarts.empty());
    // The arguments are let go exactly once, even though no command line was built from them.
    EXPECT_EQ(host.argumentReleases, 1);
}

// The program may itself bear one of the names that are searched for. Taken as the engine, it
// would start itself over and over.
TEST(RunEngineMode, TheProgramItselfAsTheOnlyCandidateIsNoEngine) {
    FakeHostServices host;
    const std::wstring self = kDir + L"\\olm.exe";
    host.existingPaths = {self};
    // The candidate and the running program are the same path here and so share one file identity.
    host.fileIdentities = {{self, 1}};
    host.arguments = std::vector<std::wstring>{L"olm.exe", L"--play"};
    EXPECT_EQ(RunEngineMode(host, self, kDir, {}, host.CommandLineArguments()), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Motor");
    EXPECT_EQ(host.messageBoxes[0].text, NoEngineText(host, kDir));
    EXPECT_TRUE(host.processStarts.empty());
    EXPECT_TRUE(host.CallsStartingWith(L"WriteEnvironmentVariable").empty());
    EXPECT_TRUE(host.CallsStartingWith(L"SetDllSearchDirectory").empty());
}

// The command line is built from the arguments, so they have to live until that is done. After
// that they are no longer needed, and they go before the log is made and the long wait begins.
TEST(RunEngineMode, ReleasesTheArgumentsAfterBuildingTheCommandLineAndBeforeTheLog) {
    FakeHostServices host;
    host.existingPaths = {kEngine};
    host.arguments = std::vector<std::wstring>{L"Velmora.exe", L"--play", L"-w"};
    host.exitCode = 3;
    EXPECT_EQ(RunEngineMode(host, kProgram, kDir, {L"-w"}, host.CommandLineArguments()), 3U);
    EXPECT_EQ(host.argumentReleases, 1);
    EXPECT_LT(host.IndexOfCall(L"WriteEnvironmentVariable VK_LOADER"), host.IndexOfCall(L"ReleaseArguments"));
    EXPECT_LT(host.IndexOfCall(L"ReleaseArguments"), host.IndexOfCall(L"CreateRunLog"));
    ASSERT_EQ(host.processStarts.size(), 1U);
    // The --play switch is for this program and is not passed on. The -w handed over separately
    // comes last, in quotes, after the boot file and the --app0 folder.
    EXPECT_EQ(host.processStarts[0].commandLine,
              L"\"C:\\Juegos\\Velmora\\bin\\olm_engine.exe\" \"C:\\Juegos\\Velmora\\out\\olm_test\\boot-linked.bin\" "
              L"--app0 \"C:\\Juegos\\Velmora\\WKZD58301\" \"-w\"");
}

// A held lock means the game is loading or running. If it has a window, that window is brought
// forward. If it has none yet, a shortcut's start is told so in a box, while a script's start ends
// quietly and does not wait for a click.
TEST(RunEngine, WhileThisInstallationsGameRunsASecondStartBringsItToTheFrontAndStartsNothing) {
    struct Case {
        const char* name;
        bool running;
        bool windowFound;  // the running game has a window to bring to the front
        bool fromShortcut;
        bool box;  // "already starting or running"
    };
    const Case cases[] = {
        {"the game runs with its window", true, true, true, false},
        {"the game is still loading, a shortcut start", true, false, true, true},
        {"the game is still loading, a script's start", true, false, false, false},
        {"the twin: no game runs", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        PutLogs(host, {"crash", "older"});
        if (c.running) {
            // The lock's name is worked out from the same folder, so RunEngine finds precisely
            // this lock taken.
            host.locksHeldElsewhere = {EngineRunLockName(host, kDir)};
        }
        host.windowsFound = {c.windowFound};
        host.fromShortcut = c.fromShortcut;
        host.exitCode = 3;
        // A second start that finds the game running counts as a success and returns 0; the
        // scripted 3 can come only from an engine that ran.
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), c.running ? 0U : 3U);
        EXPECT_EQ(host.processStarts.size(), c.running ? 0U : 1U);
        // The running game's Velmora.exe stays the one announced, for the window that waits for it.
        EXPECT_EQ(host.CallsStartingWith(L"AnnounceThisProcess").size(), c.running ? 0U : 1U);
        EXPECT_EQ(host.CallsStartingWith(L"BringProgramWindowToFront"),
                  c.running ? std::vector<std::wstring>{L"BringProgramWindowToFront " + kEngine}
                            : std::vector<std::wstring>{});
        if (c.running) {
            // The running game's logs are not touched.
            EXPECT_EQ(LogsOf(host), (LogFiles{"crash", "older"}));
            ASSERT_EQ(host.messageBoxes.size(), c.box ? 1U : 0U);
            if (c.box) {
                EXPECT_EQ(host.messageBoxes[0].text, kAlreadyRunningText);
                EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Motor");
            }
        } else {
            EXPECT_EQ(LogsOf(host), (LogFiles{"", "crash"}));
        }
        EXPECT_TRUE(host.openHandles.empty());
    }
}

// While the crash box is open the player may well start the game again. If the lock were still
// held, that start would take the ended game for a running one and refuse.
TEST(RunEngine, TheGamesLockIsLetGoOnEveryPathAndBeforeTheCrashBox) {
    FakeHostServices host;
    host.exitCode = 0xC0000005U;
    host.fromShortcut = true;
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0xC0000005U);
    EXPECT_LT(host.IndexOfCall(L"ReleaseNamedLock"), host.IndexOfCall(L"AskErrorQuestion"));
    EXPECT_LT(host.IndexOfCall(L"CloseHandle announcement"), host.IndexOfCall(L"AskErrorQuestion"));

    // A start that fails leaves by another path, and it too must release the lock, exactly once.
    FakeHostServices failing;
    failing.starts = {ScriptedStart{false, 2}};
    EXPECT_EQ(RunEngine(failing, kCommandLine, kDir, kEngine), 1U);
    EXPECT_EQ(failing.CallsStartingWith(L"ReleaseNamedLock").size(), 1U);
    EXPECT_TRUE(failing.openHandles.empty());

    // A system that cannot make the lock still plays, unguarded.
    FakeHostServices unguarded;
    unguarded.locksCreatable = false;
    EXPECT_EQ(RunEngine(unguarded, kCommandLine, kDir, kEngine), 0U);
    EXPECT_EQ(unguarded.processStarts.size(), 1U);
}

// Two starts guard against each other only if they arrive at the same name, however the folder was
// reached. Two folders need two names, or one installation would keep the other from starting.
TEST(EngineRunLockName, OneNamePerFolderHoweverAPathReachesIt) {
    struct Case {
        const char* name;
        const wchar_t* first;
        const wchar_t* second;
        bool known;  // the file system tells what folder each path reaches
        bool same;
    };
    const Case cases[] = {
        // By the folder's identity: the paths' text does not count.
        {"another letter case", L"C:\\Juegos\\Velmora", L"c:\\JUEGOS\\velmora", true, true},
        {"a short name", L"C:\\Juegos\\La Sombra del Ñandú", L"C:\\Juegos\\LASOMB~1", true, true},
        {"a link or junction", L"C:\\Juegos\\Velmora", L"D:\\Enlace a Velmora", true, true},
        {"the name of another folder's letters", L"C:\\Juegos\\Ωμέγα", L"C:\\Juegos\\ΩΜΈΓΑ", true, true},
        {"another folder", L"C:\\Juegos\\Velmora", L"C:\\Juegos\\Velmora 2", true, false},
        // A folder that cannot be asked: its path, its letters folded as Windows compares names.
        {"unasked: ASCII letters to the last one", L"C:\\Zona\\Velmora", L"c:\\zONA\\VELMORA", false, true},
        {"unasked: accented Latin letters", L"C:\\Juegos\\Ñandú", L"C:\\Juegos\\ñANDÚ", false, true},
        {"unasked: forward slashes", L"C:\\Juegos\\Velmora", L"C:/Juegos/Velmora", false, true},
        {"unasked: another folder", L"C:\\Juegos\\Velmora", L"C:\\Juegos\\Velmora 2", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        // Equal numbers stand for one folder and 7 against 8 for two. In the unasked rows no
        // identity is set, so the name has to come from the path: C:\Zona\Velmora and
        // c:\zONA\VELMORA must come out the same once their letters are folded.
        if (c.known) {
            host.fileIdentities[c.first] = 7;
            host.fileIdentities[c.second] = c.same ? 7 : 8;
        }
        const auto first = EngineRunLockName(host, c.first);
        EXPECT_EQ(first == EngineRunLockName(host, c.second), c.same);
        EXPECT_EQ(first.rfind(L"Local\\Velmora-engine-", 0), 0U);
    }
}

}  // namespace
}  // namespace velmora
