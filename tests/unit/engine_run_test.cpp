#include "engine/engine_run.h"

#include <gtest/gtest.h>

#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;
using testing::ScriptedStart;

const std::wstring kDir = L"C:\\Juegos\\Velmora";
const std::wstring kEngine = kDir + L"\\bin\\olm_engine.exe";
const std::wstring kLog = kDir + L"\\game_last_run.log";
const std::wstring kPreviousLog = kDir + L"\\game_previous_run.log";
const std::wstring kCommandLine = L"\"" + kEngine + L"\" x";
const std::wstring kProgram = kDir + L"\\Velmora.exe";

TEST(RunEngine, StartsHiddenWithBothStreamsInTheLogAndPassesTheExitCodeOn) {
    for (const ExitCode code : {ExitCode{0}, ExitCode{1}, ExitCode{3}, ExitCode{3221225477U}}) {
        FakeHostServices host;
        host.exitCode = code;
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), code);

        ASSERT_EQ(host.processStarts.size(), 1U);
        const auto& start = host.processStarts[0];
        EXPECT_EQ(start.commandLine, kCommandLine);
        EXPECT_TRUE(start.inheritHandles);
        EXPECT_EQ(start.creationFlags, kCreateNoWindow | kCreateSuspended);
        EXPECT_EQ(start.currentDirectory, kDir);
        ASSERT_TRUE(start.standardHandles.has_value());
        EXPECT_EQ(start.standardHandles->output, host.lastRunLog);
        EXPECT_EQ(start.standardHandles->error, host.lastRunLog);
        EXPECT_EQ(start.standardHandles->input, host.standardInputHandle);
        EXPECT_TRUE(host.messageBoxes.empty());
        EXPECT_TRUE(host.openHandles.empty());
    }
}

TEST(RunEngine, BindsTheSuspendedEngineToItsOwnLifetimeThenLetsItRunAndReleasesItWhenItEnds) {
    FakeHostServices host;
    static_cast<void>(RunEngine(host, kCommandLine, kDir, kEngine));
    const std::vector<std::wstring> expected{
        L"MoveFileReplacing " + kLog + L" " + kPreviousLog,
        L"CreateRunLog " + kLog,
        L"StandardInput",
        L"StartProcess " + kCommandLine,
        L"CloseHandle log",
        L"CreateJob " + std::to_wstring(kJobKillOnClose | kJobBreakawayOk),
        L"AssignProcessToJob job process",
        L"ResumeStartedProcess thread",
        L"CloseHandle thread",
        L"WaitForExitCode process",
        L"ClearJobLimits job",
        L"CloseHandle job",
        L"CloseHandle process",
    };
    EXPECT_EQ(host.calls, expected);
}

TEST(RunEngine, TheJobEndsTheEngineWithUsButLetsItsChildrenBreakAwayOnlyWhenTheyAsk) {
    FakeHostServices host;
    static_cast<void>(RunEngine(host, kCommandLine, kDir, kEngine));
    ASSERT_TRUE(host.jobLimitFlags.has_value());
    EXPECT_EQ(*host.jobLimitFlags, kJobKillOnClose | kJobBreakawayOk);
    // JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK would let everything escape.
    EXPECT_EQ(*host.jobLimitFlags & 0x00001000U, 0U);
}

TEST(RunEngine, ThePreviousLogIsKeptAndARunGoesOnWhenItCannotBe) {
    for (const bool movable : {true, false}) {
        SCOPED_TRACE(movable ? "moved" : "not movable (no earlier log, or one still open)");
        FakeHostServices host;
        host.filesMovable = movable;
        host.exitCode = 3;
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 3U);
        EXPECT_TRUE(host.messageBoxes.empty());
        EXPECT_LT(host.IndexOfCall(L"MoveFileReplacing " + kLog + L" " + kPreviousLog),
                  host.IndexOfCall(L"CreateRunLog " + kLog));
        ASSERT_EQ(host.processStarts.size(), 1U);
        ASSERT_TRUE(host.processStarts[0].standardHandles.has_value());
        EXPECT_EQ(host.processStarts[0].standardHandles->output, host.lastRunLog);
    }
}

TEST(RunEngine, ACommandLineLongerThanTheSystemTakesIsRefusedBeforeAnyLogIsTouched) {
    const std::wstring head = L"\"" + kEngine + L"\" ";
    struct Case {
        std::size_t length;
        bool starts;
    };
    for (const auto& c : {Case{kMaxCommandLineLength - 1, true}, Case{kMaxCommandLineLength, true},
                          Case{kMaxCommandLineLength + 1, false}, Case{100000, false}}) {
        SCOPED_TRACE(c.length);
        const std::wstring commandLine = head + std::wstring(c.length - head.size(), L'x');
        ASSERT_EQ(commandLine.size(), c.length);
        FakeHostServices host;
        host.exitCode = 0;
        EXPECT_EQ(RunEngine(host, commandLine, kDir, kEngine), c.starts ? 0U : 1U);
        EXPECT_EQ(host.processStarts.size(), c.starts ? 1U : 0U);
        if (c.starts) {
            EXPECT_EQ(host.processStarts[0].commandLine, commandLine);
            EXPECT_TRUE(host.messageBoxes.empty());
        } else {
            ASSERT_EQ(host.messageBoxes.size(), 1U);
            EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Error de inicio");
            EXPECT_EQ(host.messageBoxes[0].text, StartFailureText(kEngine, 206));
            EXPECT_TRUE(host.CallsStartingWith(L"MoveFileReplacing").empty());
            EXPECT_TRUE(host.CallsStartingWith(L"CreateRunLog").empty());
        }
    }
}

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
        EXPECT_TRUE(host.CallsStartingWith(L"ClearJobLimits").empty());
        EXPECT_TRUE(host.openHandles.empty());
        if (!c.assignable) {
            EXPECT_LT(host.IndexOfCall(L"CloseHandle job"), host.IndexOfCall(L"ResumeStartedProcess"))
                << "an empty job is let go before the engine runs";
        }
    }
}

TEST(RunEngine, AnEngineThatCannotBeResumedIsEndedAndReportedAsAFailedStart) {
    FakeHostServices host;
    host.resume = {false, 31};
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Error de inicio");
    EXPECT_EQ(host.messageBoxes[0].text, StartFailureText(kEngine, 31));
    EXPECT_LT(host.IndexOfCall(L"EndProcess process"), host.IndexOfCall(L"ShowErrorMessage"));
    EXPECT_TRUE(host.CallsStartingWith(L"WaitForExitCode").empty());
    EXPECT_TRUE(host.CallsStartingWith(L"ClearJobLimits").empty()) << "the job, if any, takes it down too";
    EXPECT_TRUE(host.openHandles.empty());
}

TEST(RunEngine, AnUnreadableExitCodeIsAFailureNotSuccess) {
    FakeHostServices host;
    host.exitCode.reset();
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Motor");
    EXPECT_EQ(host.messageBoxes[0].text, L"No se pudo leer el codigo de salida del motor del juego.");
    EXPECT_TRUE(host.CallsStartingWith(L"ClearJobLimits").empty()) << "an engine not known to have ended goes with us";
    EXPECT_TRUE(host.openHandles.empty());
}

TEST(RunEngine, WithoutALogTheEngineStartsWithNoStandardHandles) {
    FakeHostServices host;
    host.runLogCreatable = false;
    host.exitCode = 7;
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 7U);
    ASSERT_EQ(host.processStarts.size(), 1U);
    EXPECT_FALSE(host.processStarts[0].standardHandles.has_value());
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST(RunEngine, AFailedStartShowsThePathAndTheErrorNumber) {
    FakeHostServices host;
    host.starts = {ScriptedStart{false, 5}};
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Error de inicio");
    EXPECT_EQ(host.messageBoxes[0].text,
              L"No se pudo iniciar el motor del juego en:\nC:\\Juegos\\Velmora\\bin\\olm_engine.exe\n\n"
              L"Error de Windows: 5");
    EXPECT_LT(host.IndexOfCall(L"CloseHandle log"), host.IndexOfCall(L"ShowErrorMessage"));
    EXPECT_TRUE(host.openHandles.empty());
}

TEST(StartFailureText, PrintsTheErrorAsAnUnsignedNumber) {
    EXPECT_EQ(StartFailureText(L"E", 4294967295U),
              L"No se pudo iniciar el motor del juego en:\nE\n\nError de Windows: 4294967295");
}

TEST(RunEngineMode, NoEngineShowsTheMotorBoxAndChangesNothing) {
    FakeHostServices host;
    host.arguments = std::vector<std::wstring>{L"Velmora.exe", L"--play"};
    EXPECT_EQ(RunEngineMode(host, kProgram, kDir, {}, host.CommandLineArguments()), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Motor");
    EXPECT_EQ(host.messageBoxes[0].text, L"No se encontro bin\\olm_engine.exe ni olm.exe.");
    EXPECT_TRUE(host.CallsStartingWith(L"WriteEnvironmentVariable").empty());
    EXPECT_TRUE(host.CallsStartingWith(L"SetDllSearchDirectory").empty());
    EXPECT_TRUE(host.processStarts.empty());
    EXPECT_EQ(host.argumentReleases, 1);
}

TEST(RunEngineMode, TheProgramItselfAsTheOnlyCandidateIsNoEngine) {
    FakeHostServices host;
    const std::wstring self = kDir + L"\\olm.exe";
    host.existingPaths = {self};
    host.fileIdentities = {{self, 1}};
    host.arguments = std::vector<std::wstring>{L"olm.exe", L"--play"};
    EXPECT_EQ(RunEngineMode(host, self, kDir, {}, host.CommandLineArguments()), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Motor");
    EXPECT_EQ(host.messageBoxes[0].text, L"No se encontro bin\\olm_engine.exe ni olm.exe.");
    EXPECT_TRUE(host.processStarts.empty());
    EXPECT_TRUE(host.CallsStartingWith(L"WriteEnvironmentVariable").empty());
    EXPECT_TRUE(host.CallsStartingWith(L"SetDllSearchDirectory").empty());
}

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
    EXPECT_EQ(host.processStarts[0].commandLine,
              L"\"C:\\Juegos\\Velmora\\bin\\olm_engine.exe\" \"C:\\Juegos\\Velmora\\out\\olm_test\\boot-linked.bin\" "
              L"--app0 \"C:\\Juegos\\Velmora\\WKZD58301\" \"-w\"");
}

}  // namespace
}  // namespace velmora
