/*
 * Checks how the program reads its own path and command line: cutting the module path down to a
 * folder, joining paths onto it, sorting arguments into options and pass-through, and choosing
 * between launcher and engine. The scan and the decision are mostly tested as a pair, because
 * DecideLaunchMode takes the element count as well as the scan's result. The tables hold one input
 * per row with everything expected from it.
 */
#include "app/command_line_scan.h"

#include <gtest/gtest.h>

#include "host/folder_path.h"

namespace velmora {
namespace {

// Two results are expected per path because a bare drive such as "X:" is right for building paths
// but wrong as a working folder.
struct DirectoryCase {
    std::wstring modulePath;
    std::wstring directory;  // what paths are built from
    std::wstring folder;     // where a process stands in it
};

TEST(ExecutableDirectoryOf, CutsAtTheLastSeparatorOfEitherKindAndADriveRootStaysARootToStandIn) {
    const DirectoryCase cases[] = {
        {L"C:\\Games\\Velmora\\Velmora.exe", L"C:\\Games\\Velmora", L"C:\\Games\\Velmora"},
        {L"C:/Games/Velmora/Velmora.exe", L"C:/Games/Velmora", L"C:/Games/Velmora"},
        {L"C:\\Games/Velmora\\Velmora.exe", L"C:\\Games/Velmora", L"C:\\Games/Velmora"},
        {L"C:/Games\\Velmora/Velmora.exe", L"C:/Games\\Velmora", L"C:/Games\\Velmora"},
        {L"\\\\server\\share\\Velmora.exe", L"\\\\server\\share", L"\\\\server\\share"},
        // "C:" alone is wherever the process last was on drive C.
        {L"C:\\Velmora.exe", L"C:", L"C:\\"},
        {L"X:/Velmora.exe", L"X:", L"X:\\"},
        {L"\\\\?\\X:\\Velmora.exe", L"\\\\?\\X:", L"\\\\?\\X:\\"},
        {L"Velmora.exe", L"Velmora.exe", L"Velmora.exe"},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExecutableDirectoryOf(c.modulePath), c.directory);
        // Works on the first function's result, as a chain: "C:\Velmora.exe" is cut to "C:", which
        // then gets its backslash back as "C:\". A path with no separator comes through both steps
        // whole.
        EXPECT_EQ(FolderToStandIn(ExecutableDirectoryOf(c.modulePath)), c.folder);
    }
}

TEST(JoinPath, PutsOneBackslashBetweenSoADriveRootGivesRootPaths) {
    // Without the backslash the result would be "X:bin", which Windows resolves against the
    // current folder of drive X.
    EXPECT_EQ(JoinPath(L"X:", L"bin"), L"X:\\bin");
    EXPECT_EQ(JoinPath(L"X:", L"bin\\olm_engine.exe"), L"X:\\bin\\olm_engine.exe");
    EXPECT_EQ(JoinPath(L"C:\\Mis Juegos", L"olm.ini"), L"C:\\Mis Juegos\\olm.ini");
}

// The views point into storage and copy nothing, so the vector must stay alive and unchanged while
// they are in use.
std::vector<std::wstring_view> Argv(const std::vector<std::wstring>& storage) {
    return {storage.begin(), storage.end()};
}

struct ScanCase {
    const char* name;
    std::vector<std::wstring> arguments;  // without element 0
    LaunchMode mode;
    std::vector<std::wstring> passThrough;
};

TEST(ScanCommandLine, ClassifiesOptionsAndKeepsTheRestInOrder) {
    // A launcher option decides the mode wherever it stands: "--play", "x", "-l" gives launcher
    // mode, and "x" is still kept as pass-through. Recognised options are dropped from the list,
    // while near misses such as "--gui=1" stay in it and lead to engine mode.
    const ScanCase cases[] = {
        {"no arguments", {}, LaunchMode::Launcher, {}},
        {"-p alone", {L"-p"}, LaunchMode::Engine, {}},
        {"--play alone", {L"--play"}, LaunchMode::Engine, {}},
        {"--direct alone", {L"--direct"}, LaunchMode::Engine, {}},
        {"--play and a path", {L"--play", L"C:\\a b\\game.bin"}, LaunchMode::Engine, {L"C:\\a b\\game.bin"}},
        {"bare path", {L"game.bin"}, LaunchMode::Engine, {L"game.bin"}},
        {"-l", {L"-l"}, LaunchMode::Launcher, {}},
        {"--gui", {L"--gui"}, LaunchMode::Launcher, {}},
        {"--launcher", {L"--launcher"}, LaunchMode::Launcher, {}},
        {"launcher option last wins", {L"--play", L"x", L"-l"}, LaunchMode::Launcher, {L"x"}},
        {"launcher option first wins", {L"--launcher", L"-p", L"y"}, LaunchMode::Launcher, {L"y"}},
        {"case differs: not options",
         {L"-P", L"--GUI", L"--Launcher", L"-L", L"--Play"},
         LaunchMode::Engine,
         {L"-P", L"--GUI", L"--Launcher", L"-L", L"--Play"}},
        {"near misses: not options",
         {L"--gui=1", L"-lp", L"-l ", L" -p", L"--play=1"},
         LaunchMode::Engine,
         {L"--gui=1", L"-lp", L"-l ", L" -p", L"--play=1"}},
        {"empty argument passes through", {L"", L"-p", L""}, LaunchMode::Engine, {L"", L""}},
        {"repeated options leave no trace",
         {L"-p", L"a", L"--play", L"b", L"-p", L"c"},
         LaunchMode::Engine,
         {L"a", L"b", L"c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The program name goes back in front, so the count given to DecideLaunchMode includes it:
        // 1 with no arguments, 2 with "-p" alone. The pass-through list is empty in both cases,
        // yet the modes differ.
        std::vector<std::wstring> storage{L"Velmora.exe"};
        storage.insert(storage.end(), c.arguments.begin(), c.arguments.end());
        const auto scan = ScanCommandLine(Argv(storage));
        EXPECT_EQ(DecideLaunchMode(storage.size(), scan), c.mode);
        EXPECT_EQ(scan.passThrough, c.passThrough);
    }
}

TEST(ScanCommandLine, NeverClassifiesElementZero) {
    // "-l" stands where the program name belongs and must not request the launcher; "-p" at
    // position 1 is read as an option and swallowed.
    const std::vector<std::wstring> storage{L"-l", L"-p"};
    const auto scan = ScanCommandLine(Argv(storage));
    EXPECT_FALSE(scan.launcherRequested);
    EXPECT_TRUE(scan.passThrough.empty()) << "the engine option is still no pass-through element";
}

TEST(DecideLaunchMode, NoArgumentsOrAFailedSplitIsLauncherMode) {
    // A count of 0 means the split gave no elements at all, and 1 means the program name alone.
    EXPECT_EQ(DecideLaunchMode(0, CommandLineScan{}), LaunchMode::Launcher);
    EXPECT_EQ(DecideLaunchMode(1, CommandLineScan{}), LaunchMode::Launcher);
}

}  // namespace
}  // namespace velmora
