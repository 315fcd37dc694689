/*
 * Runs the choice of whether a start of the settings program may show its window, with a fake host
 * answering for the other processes. Each case scripts whether the lock is held and what
 * successive window searches find, then calls ClaimSettingsWindow. A returned lock means this
 * start shows the window, and the calls the fake recorded tell how long it waited. The second test
 * covers the names that keep one lock per folder.
 */
#include "window/settings_window_start.h"

#include <gtest/gtest.h>

#include "engine/engine_run.h"
#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kDir = L"C:\\Juegos\\Velmora";
const std::wstring kProgram = kDir + L"\\VelmoraAjustes.exe";

TEST(SettingsWindowStart, OneWindowPerInstallationWhateverTheTiming) {
    struct Case {
        const char* name;
        bool heldElsewhere;
        std::deque<bool> windowsFound;
        bool showsWindow;
        std::size_t pauses;
    };
    // The whole wait counted in steps, so the last case follows the constants if either changes.
    const std::size_t allPauses = kWaitForFirstWindowMs / kWaitStepMs;
    const Case cases[] = {
        {"the first start", false, {}, true, 0},
        {"a later start finds the first window", true, {true}, false, 0},
        {"a later start waits for a first that paints late", true, {false, false, false, true}, false, 3},
        {"a first that never shows a window still leaves the player one", true, std::deque<bool>(allPauses, false),
         true, allPauses},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        if (c.heldElsewhere) {
            host.locksHeldElsewhere.insert(SettingsWindowLockName(host, kDir));
        }
        host.windowsFound = c.windowsFound;
        const auto lock = ClaimSettingsWindow(host, kProgram, kDir);
        EXPECT_EQ(lock.has_value(), c.showsWindow);
        // One pause follows each failed search and none follows a hit: false, false, false, true
        // makes three.
        EXPECT_EQ(host.CallsStartingWith(L"Pause").size(), c.pauses);
        for (const auto& call : host.CallsStartingWith(L"BringProgramWindowToFront")) {
            EXPECT_EQ(call, L"BringProgramWindowToFront " + kProgram);
        }
    }
}

TEST(SettingsWindowStart, TheLockIsTheFoldersHoweverAPathReachesItAndNotTheEngines) {
    FakeHostServices host;
    const std::wstring shortName = L"C:\\JUEGOS~1\\Velmora";
    // Two spellings share identity 1, so their names must agree although the strings differ.
    host.fileIdentities = {{kDir, 1}, {shortName, 1}, {L"C:\\Juegos\\Otro", 2}};
    EXPECT_EQ(SettingsWindowLockName(host, kDir), SettingsWindowLockName(host, shortName));
    EXPECT_NE(SettingsWindowLockName(host, kDir), SettingsWindowLockName(host, L"C:\\Juegos\\Otro"));
    EXPECT_NE(SettingsWindowLockName(host, kDir), EngineRunLockName(host, kDir));
    EXPECT_EQ(SettingsWindowLockName(host, kDir).rfind(L"Local\\Velmora-settings-", 0), 0U);
}

}  // namespace
}  // namespace velmora
