/*
 * Tests a patch that takes a game folder from one version to another, with a fake host in place of
 * the disk. Install puts a version and its list into the host, PlanPatch compares the two lists,
 * and Stage puts the plan's new contents in the work folder. CheckStaged has to pass them before
 * MoveStagedIn brings them in. FakeFolders works on the same host, so its answers about folders
 * follow the files there. The outcome is judged by comparing GameFiles, what the folder holds,
 * with FilesOf, what a version should hold.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "fake_host_services.h"
#include "engine/engine_run.h"
#include "patch/patch_apply.h"
#include "patch/patch_command.h"
#include "patch/patch_plan.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kDir = L"C:\\Juegos\\Sombra";

// One version of the game as relative paths and contents. Sizes and digests are worked out from
// the contents, so editing a text here changes the list with it.
struct Version {
    std::vector<std::pair<std::wstring, std::string>> files;  // path, contents
    [[nodiscard]] std::string List() const {
        std::string list;
        for (const auto& [path, bytes] : files) {
            // Each wide character is cut down to one char, so the paths have to stay ASCII. The
            // list has forward slashes, while the plan's paths are expected with backslashes
            // again.
            std::string narrow(path.begin(), path.end());
            for (auto& c : narrow) {
                c = c == '\\' ? '/' : c;
            }
            // Each file takes two lines, size and path, then digest and path. The 7 bytes of
            // data\nivel1.dat give "# 7 data/nivel1.dat" as the first.
            list += "# " + std::to_string(bytes.size()) + " " + narrow + "\n" + FakeHostServices::DigestOf(bytes) +
                    "  " + narrow + "\n";
        }
        return list;
    }
};

// Against kNew this holds one case of each kind: the engine changes, nivel3.dat goes,
// nivel4\mapa.dat comes, and Velmora.exe and nivel1.dat stay the same. Tests name these paths
// directly, so a change here has to be carried to them.
const Version kOld{{{L"Velmora.exe", "MZ velmora"}, {L"bin\\olm_engine.exe", "MZ engine 1.0"},
                    {L"data\\nivel1.dat", "nivel 1"}, {L"data\\nivel3.dat", "nivel 3, formato antiguo"}}};
const Version kNew{{{L"Velmora.exe", "MZ velmora"}, {L"bin\\olm_engine.exe", "MZ engine 1.1"},
                    {L"data\\nivel1.dat", "nivel 1"}, {L"data\\nivel4\\mapa.dat", "nivel 4"}}};

// A fake folder system: the host's files and the folders made.
class FakeFolders final : public PatchFolders {
public:
    explicit FakeFolders(FakeHostServices& host) : host_(host) {}
    // As Windows makes one: only where its parent is there (a folder made, or one holding a file).
    bool MakeFolder(const std::wstring& path) override {
        // For data\nivel4 under kDir the parent is data, which counts as there because
        // data\nivel1.dat lies in it. A path two levels below anything present is refused, so the
        // code under test has to make folders from the top down.
        const auto parent = path.substr(0, path.rfind(L'\\'));
        bool there = parent == kDir || host_.folders.count(parent) != 0;
        for (const auto& file : host_.existingPaths) {
            there = there || file.rfind(parent + L"\\", 0) == 0;
        }
        if (there) {
            host_.folders.insert(path);
        }
        return there;
    }
    bool RemoveEmptyFolder(const std::wstring& path) override {
        for (const auto& file : host_.existingPaths) {
            // The trailing backslash makes this a test for being inside the folder:
            // data\nivel40.dat does not keep data\nivel4 from being removed.
            if (file.rfind(path + L"\\", 0) == 0) {
                return false;
            }
        }
        // A folder that is not in the set gives false as well, since erase then takes nothing out.
        return host_.folders.erase(path) != 0;
    }

private:
    FakeHostServices& host_;
};

// The setup's record of installed files is UTF-16, as NSIS writes it.
std::string Utf16(std::wstring_view text) {
    std::string bytes;
    for (const wchar_t c : text) {
        // The low byte goes first and no byte order mark is written: V becomes 56 00.
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

void Install(FakeHostServices& host, const Version& version) {
    for (const auto& [path, bytes] : version.files) {
        host.AddFile(kDir + L"\\" + path, bytes);
    }
    // The list describes the version as shipped and does not name itself. A file that a test
    // overwrites afterwards therefore differs from its digest here.
    host.AddFile(kDir + L"\\olm_files.sha256", version.List());
}

// What the patch program does before the moves: builds each new file in the work folder.
void Stage(FakeHostServices& host, const PatchPlan& plan) {
    // Removed files have nothing to build, so only these two lists are walked. Contents come from
    // kNew by path, which leaves the engine 1.1 and nivel4\mapa.dat waiting.
    for (const auto* files : {&plan.changed, &plan.added}) {
        for (const auto& file : *files) {
            for (const auto& [path, bytes] : kNew.files) {
                if (path == file.path) {
                    host.AddFile(StagedPath(kDir, path), bytes);
                }
            }
        }
    }
}

// The game's files as they are: each path and contents, the work folder and the list aside.
std::set<std::pair<std::wstring, std::string>> GameFiles(const FakeHostServices& host) {
    std::set<std::pair<std::wstring, std::string>> found;
    for (const auto& path : host.existingPaths) {
        // Finding the prefix at position 0 means the path starts with it; files outside the game's
        // folder, such as the lists in C:\Temp, are passed over.
        if (path.rfind(kDir + L"\\", 0) != 0) {
            continue;
        }
        const auto relative = path.substr(kDir.size() + 1);
        // The list is compared separately by the tests, and leftovers in the work folder are not
        // part of the game, so neither may upset a comparison with FilesOf.
        if (relative.rfind(kPatchWorkFolder, 0) != 0 && relative != L"olm_files.sha256") {
            found.emplace(relative, host.files.at(path));
        }
    }
    return found;
}

// With a save given, the player's two files are expected besides the version's own. The settings
// text has to match what the test puts in olm.ini byte for byte.
std::set<std::pair<std::wstring, std::string>> FilesOf(const Version& version, std::string save = {}) {
    std::set<std::pair<std::wstring, std::string>> files(version.files.begin(), version.files.end());
    if (!save.empty()) {
        files.emplace(L"user\\partida.sav", save);
        files.emplace(L"olm.ini", "fps_limit=30\r\n");
    }
    return files;
}

// Velmora.exe and nivel1.dat are equal in both lists and must show up in none of the three groups,
// which the exact sizes make sure of.
TEST(PatchPlan, SaysWhatChangesWhatComesAndWhatGoes) {
    const auto plan = PlanPatch(ParseFileList(kOld.List()), ParseFileList(kNew.List()));
    ASSERT_EQ(plan.changed.size(), 1U);
    EXPECT_EQ(plan.changed[0].path, L"bin\\olm_engine.exe");
    ASSERT_EQ(plan.added.size(), 1U);
    EXPECT_EQ(plan.added[0].path, L"data\\nivel4\\mapa.dat");
    ASSERT_EQ(plan.removed.size(), 1U);
    EXPECT_EQ(plan.removed[0].path, L"data\\nivel3.dat");
}

TEST(PatchCheck, OnlyTheOldVersionWithItsOwnFilesIsPatchedEachRefusalBesideItsTwin) {
    struct Case {
        const char* name;
        bool newInstalled;
        bool noList;
        const wchar_t* changedFile;  // a file the player's installation holds otherwise
        bool removedGone;
        PatchVerdict verdict;
    };
    const Case cases[] = {
        {"the old version, untouched", false, false, nullptr, false, PatchVerdict::Ready},
        {"the new version already", true, false, nullptr, false, PatchVerdict::AlreadyNew},
        {"an installation without a list", false, true, nullptr, false, PatchVerdict::OtherVersion},
        {"the engine changed by the player", false, false, L"bin\\olm_engine.exe", false, PatchVerdict::FilesDiffer},
        {"a file it removes changed", false, false, L"data\\nivel3.dat", false, PatchVerdict::FilesDiffer},
        {"a file it never touches changed", false, false, L"data\\nivel1.dat", false, PatchVerdict::Ready},
        {"a file it removes gone already", false, false, nullptr, true, PatchVerdict::Ready},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        Install(host, c.newInstalled ? kNew : kOld);
        if (c.noList) {
            // The files stay those of the old version; without the list the verdict must still be
            // OtherVersion.
            static_cast<void>(host.RemoveFile(kDir + L"\\olm_files.sha256"));
        }
        if (c.changedFile != nullptr) {
            host.AddFile(kDir + L"\\" + c.changedFile, "cambiado");
        }
        if (c.removedGone) {
            static_cast<void>(host.RemoveFile(kDir + L"\\data\\nivel3.dat"));
        }
        const auto check = CheckBeforePatch(host, kDir, kOld.List(), kNew.List());
        EXPECT_EQ(check.verdict, c.verdict);
        // FilesDiffer stands only in rows that name a changed file, so the null pointer never
        // reaches the string made here.
        EXPECT_EQ(check.differing, c.verdict == PatchVerdict::FilesDiffer
                                       ? std::vector<std::wstring>{c.changedFile}
                                       : std::vector<std::wstring>{});
        // Only the files the patch touches are read.
        EXPECT_TRUE(host.CallsStartingWith(L"OpenFileForReading " + kDir + L"\\data\\nivel1.dat").empty());
    }
}

TEST(PatchApply, BringsEveryFileToTheNewVersionKeepingThePlayersOwn) {
    FakeHostServices host;
    FakeFolders folders(host);
    Install(host, kOld);
    host.AddFile(kDir + L"\\user\\partida.sav", "mi partida");
    host.AddFile(kDir + L"\\olm.ini", "fps_limit=30\r\n");
    // This record names only some of the files. The engine is not in it, and the patch is expected
    // to leave it unnamed even though it replaces it.
    host.AddFile(kDir + L"\\Desinstalar.dat", Utf16(L"Velmora.exe\r\ndata\\nivel3.dat\r\n"));
    const auto plan = PlanPatch(ParseFileList(kOld.List()), ParseFileList(kNew.List()));
    Stage(host, plan);
    // Applied here means that the staged files are right, not that anything has moved. The
    // assertion stops the test before the moves if they are not.
    ASSERT_EQ(CheckStaged(host, kDir, plan).end, PatchEnd::Applied);
    const auto result = MoveStagedIn(host, folders, kDir, plan, kNew.List());
    EXPECT_EQ(result.end, PatchEnd::Applied);
    auto expected = FilesOf(kNew, "mi partida");
    // The record is added to the expected set as it was found, so the comparison of files passes
    // over its contents; they are judged on their own below.
    const auto record = host.files.at(kDir + L"\\Desinstalar.dat");
    expected.emplace(L"Desinstalar.dat", record);
    EXPECT_EQ(GameFiles(host), expected);
    EXPECT_EQ(host.files.at(kDir + L"\\olm_files.sha256"), kNew.List());
    // The record of installed files names the new file and no longer the removed one.
    EXPECT_EQ(record, Utf16(L"Velmora.exe\r\ndata\\nivel4\\mapa.dat\r\n"));
    // Nothing of the work is left.
    for (const auto& path : host.existingPaths) {
        EXPECT_EQ(path.find(kPatchWorkFolder), std::wstring::npos) << ::testing::PrintToString(path);
    }
    EXPECT_FALSE(PatchWasInterrupted(host, kDir));
    EXPECT_EQ(CheckBeforePatch(host, kDir, kOld.List(), kNew.List()).verdict, PatchVerdict::AlreadyNew);
}

TEST(PatchApply, AFileBuiltWrongMovesNothing) {
    for (const bool wrong : {true, false}) {
        SCOPED_TRACE(wrong ? "the engine built wrong" : "the twin, built right");
        FakeHostServices host;
        Install(host, kOld);
        const auto plan = PlanPatch(ParseFileList(kOld.List()), ParseFileList(kNew.List()));
        Stage(host, plan);
        if (wrong) {
            // This replaces what Stage built, so only the contents are wrong; the file is still
            // where the plan expects it.
            host.AddFile(StagedPath(kDir, L"bin\\olm_engine.exe"), "MZ a medias");
        }
        const auto checked = CheckStaged(host, kDir, plan);
        EXPECT_EQ(checked.end, wrong ? PatchEnd::StagedWrong : PatchEnd::Applied);
        EXPECT_EQ(checked.path, wrong ? L"bin\\olm_engine.exe" : L"");
        // Both ways the old files must be untouched, since CheckStaged only looks and MoveStagedIn
        // is not called here.
        EXPECT_EQ(GameFiles(host), FilesOf(kOld));
    }
}

TEST(PatchApply, AFileInUseUndoesEveryMoveAndTheTwinApplies) {
    for (const bool inUse : {true, false}) {
        SCOPED_TRACE(inUse ? "a level held by a running program" : "the twin, nothing held");
        FakeHostServices host;
        FakeFolders folders(host);
        Install(host, kOld);
        const auto plan = PlanPatch(ParseFileList(kOld.List()), ParseFileList(kNew.List()));
        Stage(host, plan);
        if (inUse) {
            // The held file is one the patch removes. The staged files are all fine, so the
            // failure comes among the moves and not in the check before them.
            host.filesInUse.insert(kDir + L"\\data\\nivel3.dat");
        }
        const auto result = MoveStagedIn(host, folders, kDir, plan, kNew.List());
        EXPECT_EQ(result.end, inUse ? PatchEnd::Undone : PatchEnd::Applied);
        EXPECT_EQ(GameFiles(host), inUse ? FilesOf(kOld) : FilesOf(kNew));
        EXPECT_EQ(host.files.at(kDir + L"\\olm_files.sha256"), inUse ? kOld.List() : kNew.List());
        // Undoing has to clear the journal too; otherwise the next run would take a cleanly
        // restored folder for one left halfway.
        EXPECT_FALSE(PatchWasInterrupted(host, kDir));
    }
}

TEST(PatchApply, ARunEndedAmongItsMovesIsFinishedByTheNextRunNeverAMix) {
    const auto plan = PlanPatch(ParseFileList(kOld.List()), ParseFileList(kNew.List()));
    // Each pass ends the run one move later. Once a run gets through before its turn comes, there
    // is no snapshot and the loop stops.
    for (int moves = 0; moves <= 6; ++moves) {
        SCOPED_TRACE(moves);
        FakeHostServices host;
        FakeFolders folders(host);
        Install(host, kOld);
        Stage(host, plan);
        // A run ended from outside before its move number `moves`: the folder as it was then is
        // what the next run finds, whatever the run would have done afterwards.
        int left = moves;
        std::optional<std::pair<std::map<std::wstring, std::string>, std::set<std::wstring>>> atTheEnd;
        host.beforeEachMove = [&] {
            // With moves at 2 the first two calls count left down to 0 and the third takes the
            // snapshot, so it holds two finished moves. Later calls find left negative and do not
            // overwrite it.
            if (left-- == 0) {
                atTheEnd.emplace(host.files, host.existingPaths);
            }
        };
        static_cast<void>(MoveStagedIn(host, folders, kDir, plan, kNew.List()));
        // The hook counts only the first run; the finishing run below goes without it.
        host.beforeEachMove = nullptr;
        if (!atTheEnd) {
            EXPECT_EQ(GameFiles(host), FilesOf(kNew));
            break;
        }
        host.files = atTheEnd->first;
        host.existingPaths = atTheEnd->second;
        // The next run sees the journal, checks what waits and finishes, building nothing again.
        ASSERT_TRUE(PatchWasInterrupted(host, kDir));
        // The lists go in after the snapshot is put back, because that replaces the host's files
        // and would drop them.
        host.AddFile(L"C:\\Temp\\old.sha256", kOld.List());
        host.AddFile(L"C:\\Temp\\new.sha256", kNew.List());
        std::wstring said;
        EXPECT_EQ(RunPatchCommand(host, folders,
                                  {L"olm_patch.exe", L"check", kDir, L"C:\\Temp\\old.sha256", L"C:\\Temp\\new.sha256"},
                                  said),
                  kPatchInterrupted);
        // The check has to pass wherever the first run ended, as the staged files are not built
        // again.
        ASSERT_EQ(CheckStaged(host, kDir, plan).end, PatchEnd::Applied);
        EXPECT_EQ(MoveStagedIn(host, folders, kDir, plan, kNew.List()).end, PatchEnd::Applied);
        EXPECT_EQ(GameFiles(host), FilesOf(kNew));
        EXPECT_EQ(host.files.at(kDir + L"\\olm_files.sha256"), kNew.List());
        EXPECT_FALSE(PatchWasInterrupted(host, kDir));
    }
}

TEST(PatchCommand, EachEndHasItsExitCodeAndWhatDiffersIsNamed) {
    struct Case {
        const char* name;
        const wchar_t* step;
        bool newInstalled;
        bool changedEngine;
        bool running;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"check the old version", L"check", false, false, false, kPatchReady},
        {"check the new version", L"check", true, false, false, kPatchAlreadyNew},
        {"check with the engine changed", L"check", false, true, false, kPatchFilesDiffer},
        {"check while the game runs", L"check", false, false, true, kPatchGameRunning},
        {"apply what waits", L"apply", false, false, false, kPatchReady},
        {"apply while the game runs", L"apply", false, false, true, kPatchGameRunning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        FakeFolders folders(host);
        Install(host, c.newInstalled ? kNew : kOld);
        host.AddFile(L"C:\\Temp\\old.sha256", kOld.List());
        host.AddFile(L"C:\\Temp\\new.sha256", kNew.List());
        if (c.changedEngine) {
            host.AddFile(kDir + L"\\bin\\olm_engine.exe", "MZ de otro");
        }
        if (c.running) {
            // A running game is a lock held elsewhere under the name for this folder, so no
            // process is needed.
            host.locksHeldElsewhere.insert(EngineRunLockName(host, kDir));
        }
        Stage(host, PlanPatch(ParseFileList(kOld.List()), ParseFileList(kNew.List())));
        std::wstring said;
        const std::vector<std::wstring_view> arguments{L"olm_patch.exe", c.step, kDir, L"C:\\Temp\\old.sha256",
                                                       L"C:\\Temp\\new.sha256"};
        EXPECT_EQ(RunPatchCommand(host, folders, arguments, said), c.code);
        // Only differing files are written out, one to a line. A running game is told by the exit
        // code alone.
        EXPECT_EQ(said, c.changedEngine ? L"bin\\olm_engine.exe\n" : L"");
        // A check and an apply that succeed share kPatchReady, so the step decides whether the new
        // files are expected. The view compares text; two bare pointers would compare addresses.
        const bool applied = c.code == kPatchReady && std::wstring_view(c.step) == L"apply";
        // An engine of the player's own matches neither version, so it is compared alone: the
        // refusal must leave it as it was.
        if (c.changedEngine) {
            EXPECT_EQ(host.files.at(kDir + L"\\bin\\olm_engine.exe"), "MZ de otro");
        } else {
            EXPECT_EQ(GameFiles(host), applied || c.newInstalled ? FilesOf(kNew) : FilesOf(kOld));
        }
    }
    FakeHostServices host;
    FakeFolders folders(host);
    std::wstring said;
    // The two list paths are missing, which must be answered as wrong usage.
    EXPECT_EQ(RunPatchCommand(host, folders, {L"olm_patch.exe", L"apply", kDir}, said), kPatchUsage);
}

}  // namespace
}  // namespace velmora
