#include "launcher/launcher_mode.h"

#include <gtest/gtest.h>

#include "fake_host_services.h"
#include "launcher/app_execution_link.h"

namespace velmora {
namespace {

using testing::FakeHostServices;
using testing::ScriptedStart;

// The folder has a blank in its name, so a command line that forgot its quotes would not match the
// expected one.
const std::wstring kDir = L"C:\\Juegos\\Mi Velmora";
// Built from kDir, which must stay defined above: these globals are initialised in the order they
// are written.
const std::wstring kWindowless = kDir + L"\\olm_launcher.pyw";
const std::wstring kConsole = kDir + L"\\olm_launcher.py";
const std::wstring kSettings = kDir + L"\\olm_settings.py";
const std::wstring kProgram = kDir + L"\\Velmora.exe";

// The arguments are taken from the host, so that the same fake counts their release and the tests
// can ask for exactly one.
ArgumentVector ArgumentsOf(FakeHostServices& host) {
    return host.CommandLineArguments();
}

// Each test gets a new fixture and so a host with empty records. The three scripts are there, but
// no engine and no window program, and no start is scripted to fail.
class LauncherModeTest : public ::testing::Test {
protected:
    void SetUp() override { host.existingPaths = {kWindowless, kConsole, kSettings}; }
    FakeHostServices host;
};

// The ordinary way. No start is scripted, and the fake lets such a start succeed, so the first
// command is also the last. Nothing is inherited, the process begins in the program's folder, and
// the launcher returns 0 without waiting for a result of the script to pass on.
TEST_F(LauncherModeTest, StartsTheWindowlessScriptThroughPythonw) {
    EXPECT_EQ(RunLauncherMode(host, kProgram, kDir, ArgumentsOf(host)), 0U);
    ASSERT_EQ(host.processStarts.size(), 1U);
    const auto& start = host.processStarts[0];
    EXPECT_EQ(start.commandLine, L"pythonw \"C:\\Juegos\\Mi Velmora\\olm_launcher.pyw\"");
    EXPECT_TRUE(start.inheritedHandles.empty());
    EXPECT_EQ(start.creationFlags, 0U);
    EXPECT_EQ(start.currentDirectory, kDir);
    EXPECT_FALSE(start.standardHandles.has_value());
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_TRUE(host.openHandles.empty()) << "process and thread handles are closed, not kept";
    EXPECT_EQ(host.argumentReleases, 1);
}

// All three files are looked up before the first start, also olm_settings.py, which no command
// line names. A half-copied folder is thus found out before a script begins and fails by itself.
TEST_F(LauncherModeTest, ChecksTheScriptsInOrderBeforeStartingAnything) {
    EXPECT_TRUE(TryLaunchGui(host, kDir));
    const std::vector<std::wstring> expected{L"PathExists " + kWindowless, L"PathExists " + kConsole,
                                             L"PathExists " + kSettings};
    EXPECT_EQ(host.CallsStartingWith(L"PathExists"), expected);
    EXPECT_GT(host.IndexOfCall(L"StartProcess"), host.IndexOfCall(L"PathExists " + kSettings));
}

// One scripted failure uses up the first attempt; the next start has no script and succeeds. The
// second attempt runs the .py file through python, a console program, so the flag is needed to
// keep a console window from appearing.
TEST_F(LauncherModeTest, FallsBackToPythonWithoutAWindow) {
    host.starts = {ScriptedStart{false, 2}};
    EXPECT_EQ(RunLauncherMode(host, kProgram, kDir, ArgumentsOf(host)), 0U);
    ASSERT_EQ(host.processStarts.size(), 2U);
    const auto& second = host.processStarts[1];
    EXPECT_EQ(second.commandLine, L"python \"C:\\Juegos\\Mi Velmora\\olm_launcher.py\"");
    EXPECT_EQ(second.creationFlags, kCreateNoWindow);
    EXPECT_TRUE(second.inheritedHandles.empty());
    EXPECT_EQ(second.currentDirectory, kDir);
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_TRUE(host.openHandles.empty());
}

// Two failures lead to the third command. It goes back to the .pyw file, and as pyw opens no
// console it needs no flag.
TEST_F(LauncherModeTest, FallsBackToThePythonLauncherForWindowsLast) {
    host.starts = {ScriptedStart{false, 2}, ScriptedStart{false, 2}};
    EXPECT_EQ(RunLauncherMode(host, kProgram, kDir, ArgumentsOf(host)), 0U);
    ASSERT_EQ(host.processStarts.size(), 3U);
    const auto& third = host.processStarts[2];
    EXPECT_EQ(third.commandLine, L"pyw -3 \"C:\\Juegos\\Mi Velmora\\olm_launcher.pyw\"");
    EXPECT_EQ(third.creationFlags, 0U);
    EXPECT_TRUE(third.inheritedHandles.empty());
    EXPECT_EQ(third.currentDirectory, kDir);
    EXPECT_FALSE(third.standardHandles.has_value());
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_TRUE(host.openHandles.empty());
}

// The whole question, written out here so that a changed word shows as a failure: which files are
// needed, how to install what is missing, and last the offer to play.
const std::wstring kLauncherQuestion =
    L"No se pudo abrir el launcher. Comprueba que olm_launcher.py y olm_launcher.pyw y olm_settings.py "
    L"esten junto al ejecutable y que Python con PySide6 este instalado y disponible en PATH.\n\n"
    L"Para tener la ventana de ajustes, instala Python 3 desde python.org y después escribe en una consola: "
    L"py -m pip install PySide6\n\n¿Quieres jugar ahora con los ajustes guardados?";

// A box that could not be shown is treated as a No: the game must not start without the player's
// word. Both end with 1.
TEST_F(LauncherModeTest, AllThreeStartsFailingAsksWhetherToPlayAndNoEndsWithOne) {
    for (const auto answer : {BoxAnswer::No, BoxAnswer::NotShown}) {
        FakeHostServices fresh;
        // The engine is present, so the count of three starts shows that the answer held it back
        // and not a missing file.
        fresh.existingPaths = {kWindowless, kConsole, kSettings, kDir + L"\\bin\\olm_engine.exe"};
        fresh.starts = {ScriptedStart{false, 2}, ScriptedStart{false, 2}, ScriptedStart{false, 2}};
        fresh.answer = answer;
        EXPECT_EQ(RunLauncherMode(fresh, kProgram, kDir, ArgumentsOf(fresh)), 1U);
        EXPECT_EQ(fresh.processStarts.size(), 3U) << "no engine after No";
        ASSERT_EQ(fresh.questions.size(), 1U);
        EXPECT_EQ(fresh.questions[0].caption, L"Velmora - Launcher");
        EXPECT_EQ(fresh.questions[0].text, kLauncherQuestion);
        // The fake keeps a question among the message boxes too, so one entry in each record means
        // a single box on the screen.
        EXPECT_EQ(fresh.messageBoxes.size(), 1U);
        EXPECT_EQ(fresh.argumentReleases, 1);
        // The arguments are still held while the question is open, because a Yes goes on to use
        // them for playing.
        EXPECT_LT(fresh.IndexOfCall(L"AskErrorQuestion"), fresh.IndexOfCall(L"ReleaseArguments"));
    }
}

// The window's own program is the step between Python and the box. It is tried when no script
// could be started, whether for want of Python or of the scripts, and a window that opens counts
// as success with no box.
TEST_F(LauncherModeTest, WithoutAPythonItsOwnSettingsWindowOpensAndNoBoxShows) {
    struct Case {
        const char* name;
        bool scripts;
        // One result for each start, in order; once they are used up, starts succeed. Three
        // failures followed by nothing therefore mean that the fourth start, the window, works.
        std::deque<ScriptedStart> starts;
        bool windowThere;
        std::size_t startsMade;
        bool windowTried;  // the last start is the window's
        ExitCode exitCode;
    };
    const std::wstring window = kDir + L"\\VelmoraAjustes.exe";
    const ScriptedStart noPython{false, 2};
    // In the first case three Python attempts fail and the window is the fourth start. Without
    // scripts Python is not tried, so the window is the first. If its file is missing, the count
    // stays at three and the box appears; if it is there but fails, the count is four and the box
    // appears all the same.
    const Case cases[] = {
        {"no Python at all", true, {noPython, noPython, noPython}, true, 4, true, 0},
        {"no scripts beside the program", false, {}, true, 1, true, 0},
        {"pythonw starts the script: never the window", true, {}, true, 1, false, 0},
        {"python starts it: never the window", true, {noPython}, true, 2, false, 0},
        {"the window's file missing: the box", true, {noPython, noPython, noPython}, false, 3, false, 1},
        {"the window cannot start: the box", true, {noPython, noPython, noPython, {false, 193}}, true, 4, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices fresh;
        if (c.scripts) {
            fresh.existingPaths = {kWindowless, kConsole, kSettings};
        }
        if (c.windowThere) {
            fresh.existingPaths.insert(window);
        }
        fresh.starts = c.starts;
        EXPECT_EQ(RunLauncherMode(fresh, kProgram, kDir, ArgumentsOf(fresh)), c.exitCode);
        ASSERT_EQ(fresh.processStarts.size(), c.startsMade);
        const auto& last = fresh.processStarts.back();
        // The command line is the quoted path alone, with no arguments. Comparing it with
        // windowTried also proves that the window was left alone in the cases where a script
        // started.
        EXPECT_EQ(last.commandLine == L"\"" + window + L"\"", c.windowTried);
        if (c.windowTried) {
            EXPECT_EQ(last.currentDirectory, kDir);
            EXPECT_EQ(last.creationFlags, 0U);
        }
        EXPECT_EQ(fresh.messageBoxes.size(), c.exitCode == 0 ? 0U : 1U);
        EXPECT_EQ(fresh.argumentReleases, 1);
    }
}

// A Yes leads into the same play path as the command line option: the fourth start is the engine,
// with its usual arguments, and its exit code 7 becomes the launcher's own instead of the 1 of a
// failed launch.
TEST_F(LauncherModeTest, YesPlaysExactlyAsPlayWouldAndEndsWithTheEnginesCode) {
    const std::wstring engine = kDir + L"\\bin\\olm_engine.exe";
    host.existingPaths.insert(engine);
    host.starts = {ScriptedStart{false, 2}, ScriptedStart{false, 2}, ScriptedStart{false, 2}};
    host.answer = BoxAnswer::Yes;
    host.exitCode = 7;
    EXPECT_EQ(RunLauncherMode(host, kProgram, kDir, ArgumentsOf(host)), 7U);
    ASSERT_EQ(host.processStarts.size(), 4U);
    EXPECT_EQ(
        host.processStarts[3].commandLine,
        L"\"" + engine + L"\" \"" + kDir + L"\\out\\olm_test\\boot-linked.bin\" --app0 \"" + kDir + L"\\WKZD58301\"");
    EXPECT_EQ(host.argumentReleases, 1);
    EXPECT_EQ(host.messageBoxes.size(), 1U) << "the question only";
    // The DLL search folder is prepared for the engine only after the question, so the failed
    // Python starts ran without it.
    EXPECT_LT(host.IndexOfCall(L"AskErrorQuestion"), host.IndexOfCall(L"SetDllSearchDirectory"));
    EXPECT_FALSE(host.CallsStartingWith(L"WriteEnvironmentVariable KEST_CONFIG").empty());
}

// The question is asked even though no engine is there, and the Yes then meets the engine's own
// message. The two boxes differ in their captions, and the arguments are still released once.
TEST_F(LauncherModeTest, YesWithoutAnEngineEndsOnTheEnginesOwnBox) {
    host.starts = {ScriptedStart{false, 2}, ScriptedStart{false, 2}, ScriptedStart{false, 2}};
    host.answer = BoxAnswer::Yes;
    EXPECT_EQ(RunLauncherMode(host, kProgram, kDir, ArgumentsOf(host)), 1U);
    ASSERT_EQ(host.messageBoxes.size(), 2U);
    EXPECT_EQ(host.messageBoxes[1].caption, L"Velmora - Motor");
    EXPECT_EQ(host.argumentReleases, 1);
}

// One missing script is enough to give up on Python altogether, whichever it is. As the window's
// program is not in the folder either, the box is what remains.
TEST_F(LauncherModeTest, AnyMissingScriptStartsNothing) {
    for (const auto& missing : {kWindowless, kConsole, kSettings}) {
        SCOPED_TRACE(std::string(missing.begin(), missing.end()));
        FakeHostServices fresh;
        // Set again in each round, so exactly one file is missing at a time.
        fresh.existingPaths = {kWindowless, kConsole, kSettings};
        fresh.existingPaths.erase(missing);
        EXPECT_EQ(RunLauncherMode(fresh, kProgram, kDir, fresh.CommandLineArguments()), 1U);
        EXPECT_TRUE(fresh.processStarts.empty());
        ASSERT_EQ(fresh.messageBoxes.size(), 1U);
        EXPECT_EQ(fresh.messageBoxes[0].caption, L"Velmora - Launcher");
        EXPECT_EQ(fresh.argumentReleases, 1);
    }
}

// The names pythonw, python and pyw carry no path, and a Windows search for a program can include
// the current folder. The current folder is therefore moved to the program's own before the first
// start, or a file of that name lying where the caller stood could be run.
TEST_F(LauncherModeTest, SearchesForPythonFromItsOwnFolderNotTheCallers) {
    EXPECT_TRUE(TryLaunchGui(host, kDir));
    EXPECT_LT(host.IndexOfCall(L"PathExists " + kSettings), host.IndexOfCall(L"SetCurrentFolder " + kDir));
    EXPECT_LT(host.IndexOfCall(L"SetCurrentFolder " + kDir), host.IndexOfCall(L"StartProcess"));
}

// On Windows "X:" alone means the current folder on that drive, not its root. The backslash has to
// be added for the search and for the new process, and must not be doubled in the path of the
// script.
TEST(LauncherMode, AtADriveRootItSearchesAndStartsFromTheRootNotTheCallersFolderOnThatDrive) {
    FakeHostServices host;
    host.existingPaths = {L"X:\\olm_launcher.pyw", L"X:\\olm_launcher.py", L"X:\\olm_settings.py"};
    EXPECT_TRUE(TryLaunchGui(host, L"X:"));
    EXPECT_EQ(host.CallsStartingWith(L"SetCurrentFolder"), std::vector<std::wstring>{L"SetCurrentFolder X:\\"});
    ASSERT_EQ(host.processStarts.size(), 1U);
    EXPECT_EQ(host.processStarts[0].commandLine, L"pythonw \"X:\\olm_launcher.pyw\"");
    EXPECT_EQ(host.processStarts[0].currentDirectory, L"X:\\");
}

// If the current folder cannot be set, the search would run from the caller's folder; so no start
// is made at all and the box appears.
TEST_F(LauncherModeTest, AFolderItCannotSearchFromStartsNothing) {
    host.currentFolderSettable = false;
    EXPECT_EQ(RunLauncherMode(host, kProgram, kDir, ArgumentsOf(host)), 1U);
    EXPECT_TRUE(host.processStarts.empty());
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Launcher");
}

// A whole reparse point as FSCTL_GET_REPARSE_POINT gives it (REPARSE_DATA_BUFFER): the tag,
// the data's length and a reserved field, little-endian, then the data.
std::string ReparsePoint(std::uint32_t tag, const std::string& data, std::size_t statedLength) {
    // The stated length is given apart from the data so that a test can make the two disagree. The
    // tag goes lowest byte first: 0x8000001B is written as 1B 00 00 80.
    std::string buffer;
    for (int i = 0; i < 4; ++i) {
        buffer.push_back(static_cast<char>((tag >> (8 * i)) & 0xFF));
    }
    // The length field has two bytes, so only the low 16 bits are written; the data of these tests
    // is far shorter than that. With the two reserved bytes after it the header is eight bytes
    // long.
    buffer.push_back(static_cast<char>(statedLength & 0xFF));
    buffer.push_back(static_cast<char>((statedLength >> 8) & 0xFF));
    buffer.append(2, '\0');
    return buffer + data;
}

constexpr std::uint32_t kAppExecLinkTag = 0x8000001BU;  // IO_REPARSE_TAG_APPEXECLINK

// The well-formed link: the right tag, and a length that agrees with the data.
std::string AppExecLink(const std::string& data) {
    return ReparsePoint(kAppExecLinkTag, data, data.size());
}

// The link data Windows keeps for an App Execution Alias: version 3, then three
// NUL-terminated UTF-16LE strings.
std::string LinkData(const std::wstring& packageId, const std::wstring& appId, const std::wstring& target,
                     std::uint32_t version = 3) {
    std::string data;
    for (int i = 0; i < 4; ++i) {
        data.push_back(static_cast<char>((version >> (8 * i)) & 0xFF));
    }
    for (const auto* text : {&packageId, &appId, &target}) {
        // Two bytes for each character, the low one first: 'a' is 61 00 and ñ is F1 00. The values
        // used here all fit in one UTF-16 unit.
        for (const wchar_t c : *text) {
            data.push_back(static_cast<char>(c & 0xFF));
            data.push_back(static_cast<char>((c >> 8) & 0xFF));
        }
        // The terminator is a whole zero unit, two bytes. An empty string is just that, so the
        // shortest link data is 4 + 3 * 2 = 10 bytes.
        data.append(2, '\0');
    }
    return data;
}

const std::wstring kAliases = L"C:\\Users\\ana\\AppData\\Local\\Microsoft\\WindowsApps";
const std::wstring kRedirectorTarget =
    L"C:\\Program Files\\WindowsApps\\Microsoft.DesktopAppInstaller_1.21.3482.0_x64__8wekyb3d8bbwe\\"
    L"AppInstallerPythonRedirector.exe";
// Only the link data, without the reparse header. AppExecLink puts the header on where the fake
// host has to return a whole reparse point.
const std::string kRedirector =
    LinkData(L"Microsoft.DesktopAppInstaller_8wekyb3d8bbwe",
             L"Microsoft.DesktopAppInstaller_8wekyb3d8bbwe!PythonRedirector", kRedirectorTarget);

// Windows puts an alias named like Python in the WindowsApps folder that leads to the Store
// instead of running anything. Starting it would look like a success, so it has to be recognised
// from its target beforehand. Other aliases there do run Python and must be let through.
TEST_F(LauncherModeTest, TheStoreRedirectorIsNoPythonButARealPythonBehindAnAliasIs) {
    struct Case {
        const char* name;
        std::wstring folder;  // where the search finds pythonw.exe
        std::string link;     // its link data; empty: no link
        bool pythonwStarted;
    };
    // The second case writes folder and file name in another case, as Windows paths ignore it.
    // Where the link cannot be read, the program is taken for a Python: doubt leads to a start,
    // not to a refusal.
    const std::vector<Case> cases{
        {"the App Installer's redirector", kAliases, kRedirector, false},
        {"the redirector, another letter case", L"C:\\U\\windowsapps",
         LinkData(L"p", L"a", L"C:\\x\\appinstallerpythonredirector.EXE"), false},
        {"the Python Install Manager's alias", kAliases,
         LinkData(L"PythonSoftwareFoundation.PythonManager_3847v3x7pw1km",
                  L"PythonSoftwareFoundation.PythonManager_3847v3x7pw1km!PythonW",
                  L"C:\\Program Files\\WindowsApps\\PythonSoftwareFoundation.PythonManager_25.0.0.0_x64__3847v3x7pw1km"
                  L"\\pywmanager.exe"),
         true},
        {"the Store's own Python", kAliases,
         LinkData(L"PythonSoftwareFoundation.Python.3.12_qbz5n2kfra8p0",
                  L"PythonSoftwareFoundation.Python.3.12_qbz5n2kfra8p0!PythonW",
                  L"C:\\Program Files\\WindowsApps\\PythonSoftwareFoundation.Python.3.12_3.12.2032.0_x64__"
                  L"qbz5n2kfra8p0\\pythonw3.12.exe"),
         true},
        {"an alias whose link cannot be read", kAliases, "", true},
        {"an ordinary python.org install", L"C:\\Python312", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices fresh;
        fresh.existingPaths = {kWindowless, kConsole, kSettings};
        const std::wstring pythonw = c.folder + L"\\pythonw.exe";
        // Only pythonw is given a place. For python the search finds nothing, and that name is
        // started all the same, so not being found is no ground for skipping it.
        fresh.programs = {{L"pythonw", pythonw}};
        if (!c.link.empty()) {
            fresh.reparsePoints = {{pythonw, AppExecLink(c.link)}};
        }
        EXPECT_TRUE(TryLaunchGui(fresh, kDir));
        ASSERT_FALSE(fresh.processStarts.empty());
        // rfind from position 0 asks whether the text begins with these words. The blank after
        // pythonw makes it the whole program name.
        EXPECT_EQ(fresh.processStarts[0].commandLine.rfind(L"pythonw ", 0) == 0, c.pythonwStarted);
        if (!c.pythonwStarted) {
            EXPECT_EQ(fresh.processStarts[0].commandLine, L"python \"" + kConsole + L"\"")
                << "the redirector counts as a failed start, and the next one is tried";
        }
        EXPECT_LT(fresh.IndexOfCall(L"FindProgram pythonw"), fresh.IndexOfCall(L"StartProcess"));
    }
}

// The link here is the redirector's, which would be refused if it were read. One start and no
// reading of a reparse point show that the folder is looked at first.
TEST_F(LauncherModeTest, OnlyAProgramInAWindowsAppsFolderHasItsLinkRead) {
    host.programs = {{L"pythonw", L"C:\\Python312\\pythonw.exe"}};
    host.reparsePoints = {{L"C:\\Python312\\pythonw.exe", AppExecLink(kRedirector)}};
    EXPECT_TRUE(TryLaunchGui(host, kDir));
    EXPECT_TRUE(host.CallsStartingWith(L"ReadReparsePoint").empty());
    EXPECT_EQ(host.processStarts.size(), 1U);
}

// With all three names leading to the redirector, each attempt is refused without a start. No
// window program lies in the folder, so the run ends on the box and with 1.
TEST_F(LauncherModeTest, RedirectorsForEveryNameLeaveOnlyTheBox) {
    for (const auto* name : {L"pythonw", L"python", L"pyw"}) {
        const std::wstring path = kAliases + L"\\" + name + L".exe";
        host.programs[name] = path;
        host.reparsePoints[path] = AppExecLink(kRedirector);
    }
    EXPECT_EQ(RunLauncherMode(host, kProgram, kDir, ArgumentsOf(host)), 1U);
    EXPECT_TRUE(host.processStarts.empty()) << "a stub is never started";
    ASSERT_EQ(host.messageBoxes.size(), 1U);
    EXPECT_EQ(host.messageBoxes[0].caption, L"Velmora - Launcher");
}

// The buffer comes from outside, so the header is checked before its data is used: eight bytes at
// least, the one tag, and a length that stays inside the buffer.
TEST(AppExecutionLinkDataOf, TakesTheDataAfterTheEightByteHeaderOfAnAppExecLinkTagOnly) {
    const std::string data = LinkData(L"pkg", L"app", L"C:\\target.exe");
    struct Case {
        const char* name;
        std::string buffer;
        std::optional<std::string> expected;
    };
    // The stated length rules, not the buffer's: the "zz" after it is left out, while a length one
    // byte too long refuses the whole. Length 0 gives an empty string, which differs from no value
    // at all. Seven bytes are one short of a header.
    const std::vector<Case> cases{
        {"the right tag", ReparsePoint(kAppExecLinkTag, data, data.size()), data},
        {"bytes past the stated length are not data", ReparsePoint(kAppExecLinkTag, data + "zz", data.size()), data},
        {"no data", ReparsePoint(kAppExecLinkTag, "", 0), std::string()},
        {"a symbolic link's tag", ReparsePoint(0xA000000CU, data, data.size()), std::nullopt},
        {"a mount point's tag", ReparsePoint(0xA0000003U, data, data.size()), std::nullopt},
        {"a length past the end", ReparsePoint(kAppExecLinkTag, data, data.size() + 1), std::nullopt},
        {"only the header's first seven bytes", ReparsePoint(kAppExecLinkTag, "", 0).substr(0, 7), std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = AppExecutionLinkDataOf(c.buffer);
        // Compared first, and fatal when it differs, because the next step reads the expected
        // value.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(std::string(*found), *c.expected);
        }
    }
}

// Read back in the order LinkData writes them. The last version, 0x01020304, lies in the data as
// 04 03 02 01, so a reader that took the bytes in the wrong order would be noticed; a 3 in all
// four places could not show that as clearly.
TEST(ParseAppExecutionLink, ReadsTheThreeStringsAfterTheVersion) {
    const auto link = ParseAppExecutionLink(LinkData(L"pkg", L"pkg!App", L"C:\\t\\ñ.exe", 3));
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->version, 3U);
    EXPECT_EQ(link->packageId, L"pkg");
    EXPECT_EQ(link->appUserModelId, L"pkg!App");
    EXPECT_EQ(link->targetPath, L"C:\\t\\ñ.exe");
    EXPECT_TRUE(ParseAppExecutionLink(LinkData(L"", L"", L"")).has_value()) << "empty strings are strings";
    EXPECT_EQ(ParseAppExecutionLink(LinkData(L"a", L"b", L"c", 0x01020304))->version, 0x01020304U);
}

TEST(ParseAppExecutionLink, BytesThatDoNotHoldAllThreeStringsAreNoLink) {
    const std::string whole = LinkData(L"pkg", L"app", L"C:\\target.exe");
    ASSERT_TRUE(ParseAppExecutionLink(whole).has_value());
    // Each cut ends at a different place: nothing, one byte short of the version, the version
    // alone, right after the first string (4 + 3 * 2 + 2 = 12), without the last terminator, and
    // in the middle of it. A string that merely runs to the end of the data does not count as
    // ended.
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{12}, whole.size() - 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(ParseAppExecutionLink(whole.substr(0, cut)).has_value());
    }
}

// The whole file name has to match. The same words with .bak behind them, or as the name of a
// folder above python.exe, are something else, and the package's name does not decide it: the
// second link has the App Installer's.
TEST(IsPythonStoreRedirector, LooksAtTheTargetsFileNameOnly) {
    EXPECT_TRUE(IsPythonStoreRedirector(*ParseAppExecutionLink(kRedirector)));
    EXPECT_FALSE(IsPythonStoreRedirector(*ParseAppExecutionLink(
        LinkData(L"Microsoft.DesktopAppInstaller_8wekyb3d8bbwe", L"x", L"C:\\AppInstallerPythonRedirector.exe.bak"))));
    EXPECT_FALSE(IsPythonStoreRedirector(
        *ParseAppExecutionLink(LinkData(L"p", L"a", L"C:\\AppInstallerPythonRedirector\\python.exe"))));
}

// Letter case and the kind of slash do not matter, but the name has to be that of the folder
// directly holding the file, and the whole of it: MyWindowsApps only ends the same way. A bare
// file name has no folder to look at.
TEST(LiesInWindowsAppsFolder, OnlyTheFolderRightAboveCounts) {
    EXPECT_TRUE(LiesInWindowsAppsFolder(L"C:\\Users\\a\\AppData\\Local\\Microsoft\\WindowsApps\\python.exe"));
    EXPECT_TRUE(LiesInWindowsAppsFolder(L"C:/x/WINDOWSAPPS/python.exe"));
    EXPECT_FALSE(LiesInWindowsAppsFolder(L"C:\\WindowsApps\\sub\\python.exe"));
    EXPECT_FALSE(LiesInWindowsAppsFolder(L"C:\\MyWindowsApps\\python.exe"));
    EXPECT_FALSE(LiesInWindowsAppsFolder(L"python.exe"));
}

// The counterpart of the test in which a Yes plays: opening the launcher sets none of what the
// engine needs, so the script inherits an unchanged environment.
TEST_F(LauncherModeTest, LeavesTheEnvironmentAlone) {
    EXPECT_EQ(RunLauncherMode(host, kProgram, kDir, ArgumentsOf(host)), 0U);
    EXPECT_TRUE(host.CallsStartingWith(L"WriteEnvironmentVariable").empty());
    EXPECT_TRUE(host.CallsStartingWith(L"SetDllSearchDirectory").empty());
    EXPECT_TRUE(host.CallsStartingWith(L"SetShutdownOrder").empty()) << "the window is asked at shutdown itself";
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Double-clicked inside a ZIP that was not unpacked, Velmora.exe runs alone from the viewer's
// temporary folder: the box says to unpack the ZIP first and offers no game that cannot start.
// The twins: the same folder elsewhere, and a temporary folder the game was unpacked into.
TEST(LauncherMode, AloneInAZipViewersTemporaryFolderItSaysToUnpackTheZipFirst) {
    const std::wstring temporary = L"C:\\Users\\Ana\\AppData\\Local\\Temp";
    // Two things make a folder a ZIP viewer's: it lies inside the temporary folder and no engine
    // is in it. The third and the last row lack the first, the fourth lacks the second.
    const struct {
        const char* name;
        std::wstring folder;
        bool engine;
        bool unpackFirst;
    } rows[] = {
        {"Explorer's view of the ZIP", temporary + L"\\Temp1_Sombra-1.0.0-win64.zip\\La Sombra", false, true},
        {"7-Zip's, the variable in another case", L"c:\\users\\ana\\appdata\\local\\TEMP\\7zO4A1B.tmp", false, true},
        {"the same files in a folder of the player's", L"C:\\Juegos\\La Sombra", false, false},
        {"unpacked into the temporary folder, engine and all", temporary + L"\\La Sombra", true, false},
        {"the temporary folder's neighbour", temporary + L"2\\La Sombra", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeHostServices host;
        host.productName = L"La Sombra del Ñandú";
        // The variable ends in a backslash while the folders above are built without it, and both
        // forms have to match. The last row checks the boundary: Temp2 begins with the same
        // letters as Temp but is a neighbour and not a folder inside it.
        host.environment[L"TEMP"] = temporary + L"\\";
        if (row.engine) {
            host.existingPaths.insert(row.folder + L"\\bin\\olm_engine.exe");
        }
        host.starts = {ScriptedStart{false, 2}, ScriptedStart{false, 2}, ScriptedStart{false, 2}};
        EXPECT_EQ(StartedFromInsideAZip(host, row.folder), row.unpackFirst);
        const auto program = row.folder + L"\\Velmora.exe";
        EXPECT_EQ(RunLauncherMode(host, program, row.folder, host.CommandLineArguments()), 1U);
        ASSERT_EQ(host.messageBoxes.size(), 1U);
        EXPECT_EQ(host.messageBoxes[0].caption, L"La Sombra del Ñandú - Launcher");
        // The fixed text leads in all rows; the advice about the ZIP or the offer to play comes
        // after it.
        EXPECT_EQ(host.messageBoxes[0].text.rfind(kLauncherFailureText, 0), 0U) << "the fixed text first";
        const bool saysUnpack = host.messageBoxes[0].text.find(L"desde dentro de su ZIP") != std::wstring::npos;
        EXPECT_EQ(saysUnpack, row.unpackFirst);
        // Inside a ZIP the box is a plain message, so the questions stay empty; in the other rows
        // it is the question. Either way the fake has one message box on record.
        EXPECT_EQ(host.questions.empty(), row.unpackFirst) << "nothing to play from inside a ZIP";
        EXPECT_EQ(host.argumentReleases, 1);
    }
    // The name in the sentence is the argument, the product's name, while the program to open is
    // always Velmora.exe.
    EXPECT_EQ(UnpackTheZipFirstText(L"La Sombra"),
              L"Parece que has abierto La Sombra desde dentro de su ZIP, sin descomprimirlo, y así le faltan sus "
              L"archivos. Descomprime antes todo el ZIP en una carpeta (con el botón derecho sobre el ZIP, «Extraer "
              L"todo…») y abre Velmora.exe desde esa carpeta.");
}

}  // namespace
}  // namespace velmora
