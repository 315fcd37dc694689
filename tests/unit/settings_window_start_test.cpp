#include "window/settings_window_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/engine_run.h"
#include "host/folder_path.h"
#include "shared_table.h"
#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kDir = L"C:\\Juegos\\Velmora";

TEST(SettingsWindowStart, OneWindowPerInstallationWhateverTheTiming) {
    struct Case {
        const char* name;
        bool heldElsewhere;
        std::deque<bool> windowsFound;
        bool showsWindow;
        std::size_t pauses;
    };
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
        const auto name = SettingsWindowLockName(host, kDir);
        const auto lock = ClaimSettingsWindow(host, name);
        EXPECT_EQ(lock.has_value(), c.showsWindow);
        EXPECT_EQ(host.CallsStartingWith(L"Pause").size(), c.pauses);
        // The first window is found by its mark, whichever program shows it.
        for (const auto& call : host.CallsStartingWith(L"BringMarkedWindowToFront")) {
            EXPECT_EQ(call, L"BringMarkedWindowToFront " + name.substr(6));
        }
        EXPECT_TRUE(host.CallsStartingWith(L"BringProgramWindowToFront").empty());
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

// Both settings windows and Velmora.exe make every lock's name alike, whichever spelling of the
// folder they were given: the rows the Python window checks too.
TEST(FolderLockName, EveryProgramOfTheGameNamesAFoldersLocksAsTheSharedTableSays) {
    const auto rows = testing::SharedTableRows(std::string(VELMORA_TEST_DATA_DIR) + "/folder_lock_names.txt");
    ASSERT_TRUE(rows.has_value());
    for (const auto& columns : *rows) {
        ASSERT_EQ(columns.size(), 4U) << columns[0];
        const auto identity = columns[2] == L"-" ? std::nullopt : std::optional<std::wstring>(columns[2]);
        const auto name = FolderLockName(L"Local\\" + columns[0], columns[1], identity);
        EXPECT_EQ(name, L"Local\\" + columns[3]) << columns[1];
        EXPECT_EQ(SettingsWindowMark(name), columns[3]);
    }
    EXPECT_GE(rows->size(), 4U);
    // The two prefixes of the table are the programs' own.
    FakeHostServices host;
    EXPECT_EQ(SettingsWindowLockName(host, kDir).rfind(L"Local\\Velmora-settings-", 0), 0U);
    EXPECT_EQ(EngineRunLockName(host, kDir).rfind(L"Local\\Velmora-engine-", 0), 0U);
}

// A game at a drive's root: its program's folder reads "Y:", which alone means the caller's current
// folder on Y:. Both locks are the root's, whoever starts it from wherever; another drive's root
// is its own.
TEST(FolderLockName, AGameAtADrivesRootTakesTheRootsLocksWhateverTheCurrentFolder) {
    FakeHostServices host;
    host.fileIdentities[L"Y:\\"] = 7;
    EXPECT_EQ(EngineRunLockName(host, L"Y:"), EngineRunLockName(host, L"Y:\\"));
    EXPECT_EQ(SettingsWindowLockName(host, L"Y:"), SettingsWindowLockName(host, L"Y:\\"));
    EXPECT_EQ(host.CallsStartingWith(L"IdentityOf Y:").size(), 4U);
    EXPECT_EQ(host.CallsStartingWith(L"IdentityOf Y:\\").size(), 4U) << "never the drive alone";
    EXPECT_NE(EngineRunLockName(host, L"Y:"), EngineRunLockName(host, L"Z:"));
    // A folder below the root is asked as it is written.
    EXPECT_NE(EngineRunLockName(host, L"Y:\\Juego"), EngineRunLockName(host, L"Y:"));
    EXPECT_EQ(host.CallsStartingWith(L"IdentityOf Y:\\Juego").size(), 1U);
}

}  // namespace
}  // namespace velmora
