/*
 * Runs RunProgram against a fake host and checks the calls, boxes and process starts the fake
 * records. Each test scripts the module path, the arguments and the files present before the call,
 * because RunProgram does all its work in that one call. Without a module path it stops at a box;
 * otherwise the arguments choose between launcher and engine. A launcher that starts gives 0, an
 * engine gives its own exit code, and a start that fails gives 1.
 */
#include "app/run_program.h"

#include <gtest/gtest.h>

#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;
using testing::ScriptedStart;

const std::wstring kDir = L"C:\\Juegos\\Velmora";

// kDir ends without a separator, so each tail brings its own backslash.
void InstallLauncherScripts(FakeHostServices& host) {
    for (const auto* tail : {L"\\olm_launcher.pyw", L"\\olm_launcher.py", L"\\olm_settings.py"}) {
        host.existingPaths.insert(kDir + tail);
    }
}

TEST(RunProgram, AttachesToTheConsoleFirst) {
    FakeHostServices host;
    static_cast<void>(RunProgram(host));
    EXPECT_EQ(host.calls.front(), L"AttachParentConsole");
}

// The whole call list is compared, so one more recorded call after the box fails the test.
TEST(RunProgram, WithoutItsOwnPathItShowsTheBareBoxAndDoesNothingElse) {
    FakeHostServices host;
    host.modulePath.reset();
    EXPECT_EQ(RunProgram(host), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora");
    EXPECT_EQ(host.messageBoxes[0].text, L"Error obteniendo la ruta del ejecutable.");
    const std::vector<std::wstring> expected{L"AttachParentConsole", L"ModuleFileName", L"ShowErrorMessage Velmora"};
    EXPECT_EQ(host.calls, expected);
}

struct ModeCase {
    const char* name;
    // Holds the program's own name first; nullopt means the split failed, which is a different
    // case from a list with no options.
    std::optional<std::vector<std::wstring>> arguments;
    bool launcherExpected;
};

TEST(RunProgram, ChoosesTheModeAndReleasesTheArgumentsExactlyOnce) {
    const ModeCase cases[] = {
        {"no arguments", std::vector<std::wstring>{L"Velmora.exe"}, true},
        {"failed split", std::nullopt, true},
        {"engine option", std::vector<std::wstring>{L"Velmora.exe", L"-p"}, false},
        {"launcher option among others", std::vector<std::wstring>{L"Velmora.exe", L"x", L"--gui", L"-p"}, true},
        {"case differs", std::vector<std::wstring>{L"Velmora.exe", L"--GUI"}, false},
    };
    // Both outcomes are run because the arguments must be released on the failing path too.
    for (const bool succeeds : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (succeeds ? " (starts)" : " (fails)"));
            FakeHostServices host;
            host.modulePath = kDir + L"\\Velmora.exe";
            host.arguments = c.arguments;
            if (succeeds) {
                InstallLauncherScripts(host);
                // Launcher and engine are both present here, so the arguments alone decide which
                // one starts. In the failing round neither is there.
                host.existingPaths.insert(kDir + L"\\olm.exe");
            }
            // 42 tells the modes apart: the engine's code is passed on, while a started launcher
            // still gives 0.
            host.exitCode = 42;
            const auto code = RunProgram(host);
            // A failed split handed over nothing, so a release there would be one too many.
            const int expectedReleases = c.arguments ? 1 : 0;
            EXPECT_EQ(host.argumentReleases, expectedReleases);
            if (c.launcherExpected) {
                EXPECT_EQ(code, succeeds ? 0U : 1U);
                EXPECT_TRUE(host.CallsStartingWith(L"SetDllSearchDirectory").empty());
                if (succeeds) {
                    EXPECT_EQ(host.processStarts.at(0).commandLine,
                              L"pythonw \"C:\\Juegos\\Velmora\\olm_launcher.pyw\"");
                }
            } else {
                EXPECT_EQ(code, succeeds ? 42U : 1U);
                // The prefix matches both the .pyw and the .py script: engine mode must not even
                // look for them.
                EXPECT_EQ(host.CallsStartingWith(L"PathExists " + kDir + L"\\olm_launcher").size(), 0U);
            }
            EXPECT_EQ(host.messageBoxes.size(), succeeds ? 0U : 1U);
        }
    }
}

// --play and -p are dropped, while --fast goes through although it looks like an option. The order
// is kept, and save 1.dat gains quotes for its space.
TEST(RunProgram, PassesOnlyTheNonOptionArgumentsToTheEngine) {
    FakeHostServices host;
    // With forward slashes the folder is still cut at the last one, giving C:/Juegos/Velmora, and
    // the engine's path is then joined with backslashes.
    host.modulePath = L"C:/Juegos/Velmora/Velmora.exe";
    host.existingPaths = {L"C:/Juegos/Velmora\\bin\\olm_engine.exe"};
    host.arguments = std::vector<std::wstring>{L"Velmora.exe", L"--play", L"save 1.dat", L"-p", L"--fast"};
    EXPECT_EQ(RunProgram(host), 0U);
    ASSERT_EQ(host.processStarts.size(), 1U);
    EXPECT_EQ(host.processStarts[0].commandLine, L"\"C:/Juegos/Velmora\\bin\\olm_engine.exe\" \"save 1.dat\" --fast");
    EXPECT_EQ(host.processStarts[0].currentDirectory, L"C:/Juegos/Velmora");
}

// Every box the program shows carries the game's name first: Velmora's own captions stay exactly
// as they always were, and a studio's game has its own name in their place.
TEST(RunProgram, EveryBoxsCaptionStartsWithTheGamesName) {
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;
        // Called after the common setup, so a row can undo part of it, as the first does with the
        // module path.
        void (*arrange)(FakeHostServices&);
        std::wstring area;  // after "<name> - "; empty: the bare name
    };
    const Case cases[] = {
        {"no path of its own", {L"Velmora.exe", L"--play"}, [](FakeHostServices& h) { h.modulePath.reset(); }, L""},
        {"no launcher", {L"Velmora.exe"}, [](FakeHostServices&) {}, L"Launcher"},
        {"no engine", {L"Velmora.exe", L"--play"}, [](FakeHostServices&) {}, L"Motor"},
        {"an engine that cannot start", {L"Velmora.exe", L"--play"},
         [](FakeHostServices& h) {
             // The engine exists but its start fails, which must give another caption than a
             // missing engine.
             h.existingPaths.insert(kDir + L"\\olm.exe");
             h.starts.push_back({false, 2});
         },
         L"Error de inicio"},
        {"a crash after a shortcut's start", {L"Velmora.exe", L"--play"},
         [](FakeHostServices& h) {
             h.existingPaths.insert(kDir + L"\\olm.exe");
             h.exitCode = 0xC0000005U;
             h.fromShortcut = true;
         },
         L"El juego se cerró"},
    };
    for (const std::wstring game : {L"Velmora", L"La Sombra del Ñandú"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (game == L"Velmora" ? " (Velmora)" : " (a studio's game)"));
            FakeHostServices host;
            // Set for the row without a module path too: the bare caption must still be this name.
            host.productName = game;
            host.modulePath = kDir + L"\\Velmora.exe";
            host.arguments = c.arguments;
            host.answer = BoxAnswer::No;
            c.arrange(host);
            static_cast<void>(RunProgram(host));
            ASSERT_EQ(host.messageBoxes.size(), 1U);
            // With area Motor the caption is "Velmora - Motor"; with an empty area it is
            // "Velmora", with no dash left over.
            EXPECT_EQ(host.messageBoxes[0].caption, c.area.empty() ? game : game + L" - " + c.area);
        }
    }
}

}  // namespace
}  // namespace velmora
