#include "engine/crash_report.h"

#include <gtest/gtest.h>

#include "engine/engine_run.h"
#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kDir = L"C:\\Juegos\\Velmora";
const std::wstring kEngine = kDir + L"\\bin\\olm_engine.exe";
const std::wstring kLog = kDir + L"\\game_last_run.log";
const std::wstring kCommandLine = L"\"" + kEngine + L"\"";

TEST(RunEngine, ACrashOfAGameStartedFromAShortcutGetsOneBoxAndTheCodeIsPassedOnUnchanged) {
    struct Case {
        const char* name;
        ExitCode code;
        bool fromShortcut;
        BoxAnswer answer;
        bool box;
        bool opened;
    };
    const Case cases[] = {
        {"crash from a shortcut, Sí", 0xC0000005U, true, BoxAnswer::Yes, true, true},
        {"crash from a shortcut, No", 0xC0000005U, true, BoxAnswer::No, true, false},
        {"crash from a shortcut, no box could be shown", 0xC0000135U, true, BoxAnswer::NotShown, true, false},
        {"the lowest crash code", 0xC0000000U, true, BoxAnswer::Yes, true, true},
        {"the highest code", 0xFFFFFFFFU, true, BoxAnswer::No, true, false},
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
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), c.code);
        if (c.box) {
            ASSERT_EQ(host.questions.size(), 1U);
            EXPECT_EQ(host.questions[0].caption, L"Velmora - El juego se cerró");
            EXPECT_EQ(host.questions[0].text, CrashReportText(c.code, kLog));
            EXPECT_GT(host.IndexOfCall(L"AskErrorQuestion"), host.IndexOfCall(L"WaitForExitCode"));
        } else {
            EXPECT_TRUE(host.messageBoxes.empty());
        }
        EXPECT_EQ(host.openedWithSystem, c.opened ? std::vector<std::wstring>{kLog} : std::vector<std::wstring>{});
        // A game's own code costs no query of how the program was started.
        EXPECT_EQ(host.CallsStartingWith(L"StartedFromShortcut").size(), IsCrashExitCode(c.code) ? 1U : 0U);
        EXPECT_TRUE(host.openHandles.empty());
    }
}

TEST(CrashReportText, SaysWhatHappenedTheCodeInHexWhereTheLogIsAndAsks) {
    EXPECT_EQ(CrashReportText(0xC0000005U, L"C:\\J\\game_last_run.log"),
              L"El juego se cerró de forma inesperada: el juego intentó usar memoria que no era suya (violación de "
              L"acceso) y se cerró.\n\nCódigo del error: 0xC0000005\n\nLo que el juego escribió está en:\n"
              L"C:\\J\\game_last_run.log\n\n¿Quieres abrir el registro ahora?");
}

TEST(CrashMeaning, TheCodesAPlayerMeetsHaveTheirOwnWordsAndAnyOtherTheGeneralOne) {
    const std::wstring general = CrashMeaning(0xC0001234U);
    EXPECT_EQ(general, L"el juego sufrió un error grave y Windows lo cerró");
    for (const ExitCode code :
         {0xC0000005U, 0xC00000FDU, 0xC0000135U, 0xC0000142U, 0xC000001DU, 0xC0000409U, 0xC0000374U, 0xC0000017U}) {
        SCOPED_TRACE(code);
        EXPECT_NE(CrashMeaning(code), general);
    }
    EXPECT_NE(CrashMeaning(0xC0000135U), CrashMeaning(0xC0000142U));
    // The hex code goes in whole, leading zeros and all.
    EXPECT_NE(CrashReportText(0xC000001DU, L"L").find(L"0xC000001D\n"), std::wstring::npos);
    EXPECT_NE(CrashReportText(0xFFFFFFFFU, L"L").find(L"0xFFFFFFFF\n"), std::wstring::npos);
}

}  // namespace
}  // namespace velmora
