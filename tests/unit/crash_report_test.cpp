/*
 * Runs RunEngine against a scripted FakeHostServices to settle what a player gets after the game
 * has ended with a crash code: whether a box appears, what it says and what each answer leads to.
 * A test sets the exit code, the shortcut flag and the answer on the fake, makes one run, then
 * reads back the boxes, the opened files and the ordered list of calls. The RunEngine tests take
 * most expected texts from the text functions themselves, so they check which text is chosen; the
 * last three tests check the wording. Calls and boxes pile up in a fake, so each run gets a new
 * one.
 */
#include "engine/crash_report.h"

#include <gtest/gtest.h>

#include "engine/engine_run.h"
#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

// Has no trailing backslash, so every path built from it brings its own.
const std::wstring kDir = L"C:\\Juegos\\Velmora";
const std::wstring kEngine = kDir + L"\\bin\\olm_engine.exe";
const std::wstring kLog = kDir + L"\\game_last_run.log";
const std::wstring kCommandLine = L"\"" + kEngine + L"\"";

// The rows pin the ends of the ranges that count as a crash: 0xC0000000 to 0xCFFFFFFF, 0xE0000000
// to 0xEFFFFFFF, and 0x80000001 to 0x80000004. Neighbours such as 0xBFFFFFFF, 0xD0000000 and
// 0x80000005 must stay silent, because a game may return them as its own negative numbers. Moving
// a limit by one breaks a row.
TEST(RunEngine, ACrashOfAGameStartedFromAShortcutGetsOneBoxAndTheCodeIsPassedOnUnchanged) {
    struct Case {
        const char* name;
        ExitCode code;
        bool fromShortcut;
        // Rows that expect no box still answer Yes, so a box shown by mistake would open the log
        // as well and fail a second check.
        BoxAnswer answer;
        bool box;
        // True just where a box is shown and answered Yes; NotShown must count as a No.
        bool opened;
    };
    const Case cases[] = {
        {"crash from a shortcut, Sí", 0xC0000005U, true, BoxAnswer::Yes, true, true},
        {"crash from a shortcut, No", 0xC0000005U, true, BoxAnswer::No, true, false},
        {"crash from a shortcut, no box could be shown", 0xC0000409U, true, BoxAnswer::NotShown, true, false},
        {"the lowest crash code", 0xC0000000U, true, BoxAnswer::Yes, true, true},
        {"the highest status error", 0xCFFFFFFFU, true, BoxAnswer::No, true, false},
        {"just above the status errors", 0xD0000000U, true, BoxAnswer::Yes, false, false},
        {"an unhandled C++ exception", 0xE06D7363U, true, BoxAnswer::Yes, true, true},
        {"an unhandled .NET exception", 0xE0434352U, true, BoxAnswer::No, true, false},
        {"a breakpoint", 0x80000003U, true, BoxAnswer::No, true, false},
        {"a guard page, the first processor exception", 0x80000001U, true, BoxAnswer::No, true, false},
        {"a single step, the last", 0x80000004U, true, BoxAnswer::No, true, false},
        {"just after them: the game's own negative number", 0x80000005U, true, BoxAnswer::Yes, false, false},
        {"the first software exception", 0xE0000000U, true, BoxAnswer::No, true, false},
        {"the last software exception", 0xEFFFFFFFU, true, BoxAnswer::No, true, false},
        {"just below them", 0xDFFFFFFFU, true, BoxAnswer::Yes, false, false},
        {"just above them", 0xF0000000U, true, BoxAnswer::Yes, false, false},
        {"the game's own -1", 0xFFFFFFFFU, true, BoxAnswer::Yes, false, false},
        {"the game's own -256", 0xFFFFFF00U, true, BoxAnswer::Yes, false, false},
        {"a crash without a shortcut", 0xC0000005U, false, BoxAnswer::Yes, false, false},
        {"the game's own error from a shortcut", 1, true, BoxAnswer::Yes, false, false},
        {"the game's own 255 from a shortcut", 255, true, BoxAnswer::Yes, false, false},
        {"just below the crash codes", 0xBFFFFFFFU, true, BoxAnswer::Yes, false, false},
        {"a good end from a shortcut", 0, true, BoxAnswer::Yes, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.exitCode = c.code;
        host.fromShortcut = c.fromShortcut;
        host.answer = c.answer;
        // The caller gets the game's code whole, whatever the box did or was answered.
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), c.code);
        if (c.box) {
            // Has to be an ASSERT: the next lines read questions[0], which an empty list does not
            // have.
            ASSERT_EQ(host.questions.size(), 1U);
            EXPECT_EQ(host.questions[0].caption, L"Velmora - El juego se cerró");
            EXPECT_EQ(host.questions[0].text, CrashReportText(c.code, kLog));
            // The box may follow the wait alone, since the code it reports is known only once the
            // game has ended.
            EXPECT_GT(host.IndexOfCall(L"AskErrorQuestion"), host.IndexOfCall(L"WaitForExitCode"));
        } else {
            EXPECT_TRUE(host.messageBoxes.empty());
            EXPECT_TRUE(host.questions.empty());
        }
        EXPECT_EQ(host.openedWithSystem, c.opened ? std::vector<std::wstring>{kLog} : std::vector<std::wstring>{});
        EXPECT_TRUE(host.openedInNotepad.empty());
        // Asked once, before the start: Windows' own crash dialog is kept off only for a shortcut's start.
        EXPECT_EQ(host.CallsStartingWith(L"StartedFromShortcut").size(), 1U);
        EXPECT_EQ(host.CallsStartingWith(L"KeepCrashDialogFromChildren").size(), c.fromShortcut ? 1U : 0U);
        if (c.fromShortcut) {
            EXPECT_LT(host.IndexOfCall(L"KeepCrashDialogFromChildren"), host.IndexOfCall(L"StartProcess"));
        }
        EXPECT_TRUE(host.openHandles.empty());
    }
}

// Yes tries the program associated with the log first, and Notepad is the fallback when that
// fails. The attempt is recorded in both runs, so what tells them apart is whether Notepad was
// used.
TEST(RunEngine, SiOpensTheLogInNotepadWhereNoProgramIsAssociatedWithIt) {
    for (const bool systemOpens : {false, true}) {
        SCOPED_TRACE(systemOpens ? "the system opens it" : "no program for .log");
        FakeHostServices host;
        host.exitCode = 0xC0000005U;
        host.fromShortcut = true;
        host.answer = BoxAnswer::Yes;
        host.systemOpens = systemOpens;
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0xC0000005U);
        EXPECT_EQ(host.CallsStartingWith(L"OpenWithSystem"), std::vector<std::wstring>{L"OpenWithSystem " + kLog});
        EXPECT_EQ(host.openedInNotepad, systemOpens ? std::vector<std::wstring>{} : std::vector<std::wstring>{kLog});
    }
}

TEST(RunEngine, ACrashWhoseRunCouldWriteNoLogNamesNoOtherRunsLog) {
    for (const bool logWritable : {false, true}) {
        SCOPED_TRACE(logWritable ? "a log was written" : "no log could be created");
        FakeHostServices host;
        host.exitCode = 0xC0000005U;
        host.fromShortcut = true;
        host.answer = BoxAnswer::Yes;
        // An old log already lies at the very path this run would use. Finding a file there is
        // therefore no proof that this run wrote it, and offering it would show the player another
        // run's output.
        host.AddFile(kLog, "an earlier run\n");
        host.runLogCreatable = logWritable;
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0xC0000005U);
        if (logWritable) {
            ASSERT_EQ(host.questions.size(), 1U);
            EXPECT_EQ(host.openedWithSystem, std::vector<std::wstring>{kLog});
        } else {
            // With no log and no settings window there is nothing to offer, so a plain message
            // replaces the question and the scripted Yes has no effect.
            EXPECT_TRUE(host.questions.empty());
            ASSERT_EQ(host.messageBoxes.size(), 1U);
            EXPECT_EQ(host.messageBoxes[0].text, CrashReportTextWithoutLog(0xC0000005U));
            EXPECT_EQ(host.messageBoxes[0].text.find(L"game_last_run.log"), std::wstring::npos);
            EXPECT_TRUE(host.openedWithSystem.empty());
        }
    }
}

TEST(RunEngine, TheCrashBoxMakesTheReportThroughTheSettingsWindowWhereItIsThere) {
    const std::wstring settingsWindow = kDir + L"\\VelmoraAjustes.exe";
    // Serves first as a prefix to find the report's start and later as the whole expected call,
    // which shows that nothing follows --informe.
    const std::wstring reportStart = L"StartProcess \"" + settingsWindow + L"\" --informe";
    struct Case {
        const char* name;
        bool windowThere;
        bool logWritable;
        // An answer is a button's position, not its meaning. With a log, Yes opens it, No makes
        // the report and Third closes; without one the first button is gone, so Yes makes the
        // report and No closes.
        BoxAnswer answer;
        bool reportMade;
    };
    const Case cases[] = {
        {"the log's box, Crear informe", true, true, BoxAnswer::No, true},
        {"the log's box, Abrir el registro", true, true, BoxAnswer::Yes, false},
        {"the log's box, Cerrar", true, true, BoxAnswer::Third, false},
        {"the twin without the settings window: Sí and No only", false, true, BoxAnswer::No, false},
        {"no log, Crear informe", true, false, BoxAnswer::Yes, true},
        {"no log, Cerrar", true, false, BoxAnswer::No, false},
        {"no log and no settings window: a plain box", false, false, BoxAnswer::Yes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.exitCode = 0xC0000005U;
        host.fromShortcut = true;
        host.answer = c.answer;
        host.runLogCreatable = c.logWritable;
        if (c.windowThere) {
            // The file's presence is what brings the report button into the box.
            host.AddFile(settingsWindow, "MZ");
        }
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0xC0000005U);
        // The fake lists boxes that ask among messageBoxes too, so one check covers the question,
        // the choice box and the plain message.
        ASSERT_EQ(host.messageBoxes.size(), 1U);
        const auto& text = host.messageBoxes[0].text;
        using Buttons = std::vector<std::vector<std::wstring>>;
        // The ampersand marks the letter that works as the button's Alt key, and the labels are
        // compared with it in place.
        const Buttons logButtons{{L"&Abrir el registro", L"Crear &informe", L"&Cerrar"}};
        const Buttons reportButtons{{L"Crear &informe", L"&Cerrar"}};
        if (c.logWritable) {
            EXPECT_EQ(text, CrashReportText(0xC0000005U, kLog, {}, {}, c.windowThere));
            EXPECT_EQ(host.choiceButtons, c.windowThere ? logButtons : Buttons{});
        } else {
            EXPECT_EQ(text, CrashReportTextWithoutLog(0xC0000005U) +
                                (c.windowThere ? L"\n\n" + std::wstring(kReportOfferText) : std::wstring()));
            EXPECT_EQ(host.choiceButtons, c.windowThere ? reportButtons : Buttons{});
        }
        // The text names the button without its ampersand, and must not mention it where the
        // button is not there.
        EXPECT_EQ(text.find(L"Crear informe") != std::wstring::npos, c.windowThere);
        // The report is made by the settings window's program in the game's folder, and waited for.
        const auto reportStarts = host.CallsStartingWith(reportStart);
        EXPECT_EQ(reportStarts.size(), c.reportMade ? 1U : 0U);
        if (c.reportMade) {
            EXPECT_EQ(reportStarts[0], reportStart);
            // The engine was started first, so the last start is the report's.
            EXPECT_EQ(host.processStarts.back().currentDirectory, kDir);
            EXPECT_GT(host.CallsStartingWith(L"WaitForExitCode").size(), 1U);
        }
        // The same Yes opens no file in the rows without a log, where it stands for the report.
        EXPECT_EQ(host.openedWithSystem,
                  c.logWritable && c.answer == BoxAnswer::Yes ? std::vector<std::wstring>{kLog} : std::vector<std::wstring>{});
        EXPECT_TRUE(host.openHandles.empty());
    }
}

// A report that fails to start must neither pass in silence nor change the code handed on: the
// crash box comes first, then a second box with the bad news. Scripted starts are used up in
// order, so the failure hits the second one.
TEST(RunEngine, AReportTheSettingsWindowCouldNotMakeIsSaid) {
    FakeHostServices host;
    host.exitCode = 0xC0000005U;
    host.fromShortcut = true;
    host.answer = BoxAnswer::No;
    host.AddFile(kDir + L"\\VelmoraAjustes.exe", "MZ");
    host.starts = {testing::ScriptedStart{}, testing::ScriptedStart{false, 5}};  // the engine starts; the window does not
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0xC0000005U);
    ASSERT_EQ(host.messageBoxes.size(), 2U);
    EXPECT_EQ(host.messageBoxes[1].text, kReportNotMadeText);
}

TEST(CrashReportText, SaysWhatHappenedTheCodeInHexWhereTheLogIsAndAsks) {
    EXPECT_EQ(CrashReportText(0xC0000005U, L"C:\\J\\game_last_run.log"),
              L"El juego se cerró de forma inesperada: intentó usar memoria que no era suya (violación de "
              L"acceso).\n\nCódigo del error: 0xC0000005\n\nLo que el juego escribió está en:\n"
              L"C:\\J\\game_last_run.log\n\n¿Quieres abrir el registro ahora?");
}

TEST(CrashReportText, AGameWindowsCouldNotLoadIsSaidNeverToHaveStartedAndOnlyAMissingFileAsksForAReinstall) {
    for (const ExitCode code : {0xC0000135U, 0xC0000142U, 0xC000007BU, 0xC0000139U}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(IsStartCrashCode(code));
        const auto text = CrashReportText(code, L"L");
        // rfind with position 0 can match at the very start alone, so a result of 0 means "begins
        // with".
        EXPECT_EQ(text.rfind(L"El juego no pudo iniciarse: ", 0), 0U);
        EXPECT_EQ(text.find(L"se cerró"), std::wstring::npos);
        // A reinstall brings back the game's files, and nothing else.
        EXPECT_EQ(text.find(L"Reinstala"), std::wstring::npos);
        EXPECT_NE(text.find(L"Microsoft Visual C++ Redistributable"), std::wstring::npos);
        // The third argument names a missing game file, and that is what brings in the advice to
        // reinstall.
        const auto missing = CrashReportText(code, L"L", L"Falta bin\\motor.dll.");
        EXPECT_NE(missing.find(L"Reinstala el juego para recuperarlo"), std::wstring::npos);
        // The fourth argument names something Windows lacks. It gets a paragraph of its own and
        // replaces the general hint about the Redistributable.
        const auto lacking = CrashReportText(code, L"L", L"", L"A tu Windows le falta X.dll.");
        EXPECT_EQ(lacking.find(L"Reinstala"), std::wstring::npos);
        EXPECT_EQ(lacking.find(L"Microsoft Visual C++ Redistributable"), std::wstring::npos) << "said below instead";
        EXPECT_NE(lacking.find(L"\n\nA tu Windows le falta X.dll.\n\nLo que el juego escribió"), std::wstring::npos);
    }
    EXPECT_FALSE(IsStartCrashCode(0xC0000005U));
    EXPECT_EQ(CrashReportText(0xC0000005U, L"L").rfind(L"El juego se cerró de forma inesperada: ", 0), 0U);
}

TEST(CrashMeaning, TheCodesAPlayerMeetsHaveTheirOwnWordsAndAnyOtherTheGeneralOne) {
    // A code without words of its own, used as the yardstick for all the others.
    const std::wstring general = CrashMeaning(0xC0001234U);
    EXPECT_EQ(general, L"sufrió un error grave y Windows lo cerró");
    for (const ExitCode code : {0xC0000005U, 0xC00000FDU, 0xC0000135U, 0xC0000142U, 0xC000001DU, 0xC0000409U,
                                0xC0000374U, 0xC0000017U, 0xE06D7363U, 0xE0434352U, 0x80000003U}) {
        SCOPED_TRACE(code);
        EXPECT_NE(CrashMeaning(code), general);
        // Each meaning follows the box's first words, which already say the game closed.
        EXPECT_EQ(CrashMeaning(code).find(L"se cerró"), std::wstring::npos);
        // The box has already named the game as its subject, so a meaning goes straight on with
        // the verb, as in "El juego se cerró de forma inesperada: intentó usar...".
        EXPECT_EQ(CrashMeaning(code).rfind(L"el juego ", 0), std::wstring::npos);
    }
    EXPECT_NE(CrashMeaning(0xC0000135U), CrashMeaning(0xC0000142U));
    // The hex code goes in whole, leading zeros and all.
    EXPECT_NE(CrashReportText(0xC000001DU, L"L").find(L"0xC000001D\n"), std::wstring::npos);
    // The line break right after the last digit shows that the number ends there.
    EXPECT_NE(CrashReportText(0x80000003U, L"L").find(L"0x80000003\n"), std::wstring::npos);
}

}  // namespace
}  // namespace velmora
