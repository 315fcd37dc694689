#include "launcher/launcher_mode.h"

#include <gtest/gtest.h>

#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;
using testing::ScriptedStart;

const std::wstring kDir = L"C:\\Juegos\\Mi Velmora";
const std::wstring kWindowless = kDir + L"\\olm_launcher.pyw";
const std::wstring kConsole = kDir + L"\\olm_launcher.py";
const std::wstring kSettings = kDir + L"\\olm_settings.py";

ArgumentVector ArgumentsOf(FakeHostServices& host) {
    return host.CommandLineArguments();
}

class LauncherModeTest : public ::testing::Test {
protected:
    void SetUp() override { host.existingPaths = {kWindowless, kConsole, kSettings}; }
    FakeHostServices host;
};

TEST_F(LauncherModeTest, StartsTheWindowlessScriptThroughPythonw) {
    EXPECT_EQ(RunLauncherMode(host, kDir, ArgumentsOf(host)), 0U);
    ASSERT_EQ(host.processStarts.size(), 1U);
    const auto& start = host.processStarts[0];
    EXPECT_EQ(start.commandLine, L"pythonw \"C:\\Juegos\\Mi Velmora\\olm_launcher.pyw\"");
    EXPECT_FALSE(start.inheritHandles);
    EXPECT_EQ(start.creationFlags, 0U);
    EXPECT_EQ(start.currentDirectory, kDir);
    EXPECT_FALSE(start.standardHandles.has_value());
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_TRUE(host.openHandles.empty()) << "process and thread handles are closed, not kept";
    EXPECT_EQ(host.argumentReleases, 1);
}

TEST_F(LauncherModeTest, ChecksTheScriptsInOrderBeforeStartingAnything) {
    EXPECT_TRUE(TryLaunchGui(host, kDir));
    const std::vector<std::wstring> expected{L"PathExists " + kWindowless, L"PathExists " + kConsole,
                                             L"PathExists " + kSettings};
    EXPECT_EQ(host.CallsStartingWith(L"PathExists"), expected);
    EXPECT_GT(host.IndexOfCall(L"StartProcess"), host.IndexOfCall(L"PathExists " + kSettings));
}

TEST_F(LauncherModeTest, FallsBackToPythonWithoutAWindow) {
    host.starts = {ScriptedStart{false, 2}};
    EXPECT_EQ(RunLauncherMode(host, kDir, ArgumentsOf(host)), 0U);
    ASSERT_EQ(host.processStarts.size(), 2U);
    const auto& second = host.processStarts[1];
    EXPECT_EQ(second.commandLine, L"python \"C:\\Juegos\\Mi Velmora\\olm_launcher.py\"");
    EXPECT_EQ(second.creationFlags, kCreateNoWindow);
    EXPECT_FALSE(second.inheritHandles);
    EXPECT_EQ(second.currentDirectory, kDir);
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_TRUE(host.openHandles.empty());
}

TEST_F(LauncherModeTest, BothStartsFailingShowsTheLauncherBox) {
    host.starts = {ScriptedStart{false, 2}, ScriptedStart{false, 2}};
    EXPECT_EQ(RunLauncherMode(host, kDir, ArgumentsOf(host)), 1U);
    EXPECT_EQ(host.processStarts.size(), 2U);
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Launcher");
    EXPECT_EQ(host.messageBoxes[0].text,
              L"No se pudo abrir el launcher. Comprueba que olm_launcher.py y olm_launcher.pyw y olm_settings.py "
              L"esten junto al ejecutable y que Python con PySide6 este instalado y disponible en PATH.");
    EXPECT_EQ(host.argumentReleases, 1);
    EXPECT_LT(host.IndexOfCall(L"ShowErrorMessage"), host.IndexOfCall(L"ReleaseArguments"));
}

TEST_F(LauncherModeTest, AnyMissingScriptStartsNothing) {
    for (const auto& missing : {kWindowless, kConsole, kSettings}) {
        SCOPED_TRACE(std::string(missing.begin(), missing.end()));
        FakeHostServices fresh;
        fresh.existingPaths = {kWindowless, kConsole, kSettings};
        fresh.existingPaths.erase(missing);
        EXPECT_EQ(RunLauncherMode(fresh, kDir, fresh.CommandLineArguments()), 1U);
        EXPECT_TRUE(fresh.processStarts.empty());
        ASSERT_EQ(fresh.messageBoxes.size(), 1U);
        EXPECT_EQ(fresh.messageBoxes[0].caption, L"Velmora - Launcher");
        EXPECT_EQ(fresh.argumentReleases, 1);
    }
}

TEST_F(LauncherModeTest, SearchesForPythonFromItsOwnFolderNotTheCallers) {
    EXPECT_TRUE(TryLaunchGui(host, kDir));
    EXPECT_LT(host.IndexOfCall(L"PathExists " + kSettings), host.IndexOfCall(L"SetCurrentFolder " + kDir));
    EXPECT_LT(host.IndexOfCall(L"SetCurrentFolder " + kDir), host.IndexOfCall(L"StartProcess"));
}

TEST_F(LauncherModeTest, AFolderItCannotSearchFromStartsNothing) {
    host.currentFolderSettable = false;
    EXPECT_EQ(RunLauncherMode(host, kDir, ArgumentsOf(host)), 1U);
    EXPECT_TRUE(host.processStarts.empty());
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Launcher");
}

TEST_F(LauncherModeTest, LeavesTheEnvironmentAlone) {
    EXPECT_EQ(RunLauncherMode(host, kDir, ArgumentsOf(host)), 0U);
    EXPECT_TRUE(host.CallsStartingWith(L"WriteEnvironmentVariable").empty());
    EXPECT_TRUE(host.CallsStartingWith(L"SetDllSearchDirectory").empty());
}

}  // namespace
}  // namespace velmora
