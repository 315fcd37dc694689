/*
 * Checks how files left in the game's folders from elsewhere are told apart from the installed
 * ones and from those written at run time, and how they are worded for the player. The tests that
 * search fill a FakeHostServices with folders and files under kDir and pass it to the real
 * functions with a list of installed files. They build on each other: first the check of a bare
 * path, then the folder search that relies on it, then the texts, and last the support report and
 * the full check, which must both find the same file.
 */
#include "engine/leftover_files.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/full_check.h"
#include "fake_host_services.h"
#include "window/support_report.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kDir = L"C:\\Juegos\\Sombra";

// The entries differ only in their paths: each gets the same 1 and the same digest of 64 letters.
// A test that compares digests has to build its ListedFile itself, as the last one here does.
std::vector<ListedFile> Listed(std::initializer_list<const wchar_t*> paths) {
    std::vector<ListedFile> files;
    for (const auto* path : paths) {
        files.push_back({path, 1, std::string(64, 'a')});
    }
    return files;
}

TEST(LeftoverFiles, ThePlayersAndTheProgramsRunTimeFilesAreNeverLeftOver) {
    struct Case {
        const wchar_t* path;
        bool runTime;
    };
    // The whole relative path decides, without regard to case: OLM.INI counts at the root, while
    // data\olm.ini does not. Numbered and .tmp variants of the logs count too, but an added .bak
    // does not.
    const Case cases[] = {
        {L"olm.ini", true},          {L"OLM.INI", true},
        {L"game_last_run.log", true}, {L"game_last_run-3.log", true},
        {L"game_previous_run.log", true}, {L"game_previous_run.log.2.tmp", true},
        {L"game_runs.txt", true},    {L".game_runs.tmp", true},
        {L".olm-1.tmp", true},       {L"olm_launcher_error.log", true},
        {L"olm_files.sha256", true}, {L"Velmora.exe", true},
        {L"Desinstalar.dat", true},  {L"user\\partida1.sav", true},
        {L"crash\\olm_engine 2027-01-03 10-42-07.dmp", true},
        {L"gui\\olm_window.cpython-311.pyc", true},
        // The same names elsewhere, and the game's own.
        {L"data\\olm.ini", false},   {L"data\\user", false},
        {L"nivel3.dat", false},      {L"data\\nivel3.tmp", false},
        {L"olm.ini.bak", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(IsRunTimeFile(c.path), c.runTime);
    }
}

TEST(LeftoverFiles, OnlyTheGamesOwnFoldersAreListedAndOnlyUnlistedGameFilesNamed) {
    const auto files = Listed({L"bin\\olm_engine.exe", L"data\\levels\\nivel1.dat", L"data\\levels\\nivel2.dat",
                               L"Velmora.exe"});
    // Each folder that directly holds a listed file appears once, with the root as an empty
    // string. The two levels files give one entry, and "data" gives none because its listed files
    // all lie one folder deeper.
    EXPECT_EQ(GameFoldersOf(files), (std::vector<std::wstring>{L"", L"bin", L"data\\levels"}));
    FakeHostServices host;
    host.folders = {kDir, kDir + L"\\bin", kDir + L"\\data", kDir + L"\\data\\levels", kDir + L"\\user",
                    kDir + L"\\mods"};
    // NIVEL1.DAT differs from its list entry only in case and must still match it. Only viejo.dll
    // and nivel3.dat are unlisted, not run-time files, and in a folder that gets searched.
    for (const auto* path : {L"bin\\olm_engine.exe", L"data\\levels\\NIVEL1.DAT", L"data\\levels\\nivel2.dat",
                             L"Velmora.exe", L"olm.ini", L"game_runs.txt", L"olm_files.sha256",
                             L"data\\levels\\nivel3.dat", L"bin\\viejo.dll", L"user\\partida.sav",
                             L"mods\\mi_mod.pak", L"data\\leeme.txt"}) {
        host.AddFile(kDir + L"\\" + path, "x");
    }
    // A subfolder and a linked folder inside a searched folder are entries too, but they must be
    // neither reported nor entered.
    host.folders.insert(kDir + L"\\data\\levels\\extra");
    host.links.insert(kDir + L"\\data\\levels\\enlace");
    host.folders.insert(kDir + L"\\data\\levels\\enlace");
    const auto left = FindLeftoverFiles(host, kDir, files);
    ASSERT_EQ(left.size(), 2U);
    // Results follow the order of the searched folders, so bin comes before data\levels although
    // viejo.dll was added after nivel3.dat.
    EXPECT_EQ(left[0].path, L"bin\\viejo.dll");
    EXPECT_EQ(left[1].path, L"data\\levels\\nivel3.dat");
    EXPECT_TRUE(left[0].leftover && !left[0].missing);
    // The player's folders, and a folder of no listed file ("data", "mods"), are never listed.
    EXPECT_EQ(host.CallsStartingWith(L"ListFolder "),
              (std::vector<std::wstring>{L"ListFolder " + kDir, L"ListFolder " + kDir + L"\\bin",
                                         L"ListFolder " + kDir + L"\\data\\levels"}));

    // The twin: a clean installation of the same version names nothing.
    FakeHostServices clean;
    // The same folders are kept, so what makes the result empty is the missing extra files and not
    // a smaller tree.
    clean.folders = host.folders;
    for (const auto& file : files) {
        clean.AddFile(kDir + L"\\" + file.path, "x");
    }
    // This file is on no list either; it stays out of the result only because it is a run-time
    // file.
    clean.AddFile(kDir + L"\\olm.ini", "x");
    EXPECT_TRUE(FindLeftoverFiles(clean, kDir, files).empty());
}

TEST(LeftoverFiles, BothChecksNameThemAsLeftOverAndSayWhatToDo) {
    const std::vector<ListedFileProblem> left{{L"data\\nivel3.dat", false, true}};
    // One missing file and two left over bring out both paragraphs, with the singular wording in
    // one and the plural in the other.
    const std::vector<ListedFileProblem> mixed{{L"bin\\motor.dll", true, false}, {L"data\\nivel3.dat", false, true},
                                               {L"data\\nivel4.dat", false, true}};
    const std::wstring removeThem = kRemoveLeftoversText;
    EXPECT_EQ(FileProblemsText(left),
              L"Sobra este archivo, que no es de esta versión del juego:\ndata\\nivel3.dat (sobra)\n\n" + removeThem);
    // Missing files come first, with their own advice straight after them, so the advice to delete
    // cannot be read as meant for motor.dll.
    EXPECT_EQ(FileProblemsText(mixed),
              std::wstring(L"Falta o ha cambiado este archivo del juego:\nbin\\motor.dll (no está)\n\n") +
                  kGetFilesBackText +
                  L"\n\nSobran estos archivos, que no son de esta versión del juego:\ndata\\nivel3.dat (sobra)\n"
                  L"data\\nivel4.dat (sobra)\n\n" + removeThem);
    EXPECT_EQ(FileProblemsLine(left), L"Sobra data\\nivel3.dat: no es de esta versión del juego y puede hacerlo "
                                      L"fallar; bórralo.");
    // The one-line form names the first file of a kind and counts the rest: two left over give
    // nivel3.dat "y 1 archivos más".
    EXPECT_EQ(FileProblemsLine(mixed), std::wstring(L"Falta bin\\motor.dll: ") + kGetFilesBackLineText +
                                           L" Sobran data\\nivel3.dat y 1 archivos más: no son de esta versión del "
                                           L"juego y pueden hacerlo fallar; bórralos.");
    FullCheck check;
    check.problems = left;
    // A leftover does not spoil the verdict on the listed files: the sentence about the 3 good
    // ones stays, and the leftover text follows after a blank line.
    EXPECT_EQ(FullCheckText(3, L"", check), L"Los 3 archivos del juego están bien.\n\n" + FileProblemsText(left));
    check.problems.clear();
    EXPECT_EQ(FullCheckText(3, L"", check), L"Los 3 archivos del juego están bien.");
}

TEST(LeftoverFiles, TheReportsQuickCheckAndTheFullCheckFindThem) {
    FakeHostServices host;
    host.folders = {kDir, kDir + L"\\data"};
    host.AddFile(kDir + L"\\data\\nivel1.dat", "1");
    host.AddFile(kDir + L"\\data\\nivel3.dat", "viejo");
    std::vector<ListedFile> files{{L"data\\nivel1.dat", 1, FakeHostServices::DigestOf("1")}};
    // SupportReportText is given no list, so one has to lie in the folder. Its paths use forward
    // slashes, yet the report must show the backslash form.
    host.AddFile(kDir + L"\\olm_files.sha256", "# 1 data/nivel1.dat\n" + files[0].sha256 + "  data/nivel1.dat\n");
    ReportFacts facts{L"Sombra", L"1.0.0", L"sombra", std::nullopt, std::nullopt, {}, {}, {}};
    EXPECT_NE(SupportReportText(host, kDir, facts).find(L"Sobra este archivo, que no es de esta versión del juego:\n"
                                                        L"data\\nivel3.dat (sobra)"),
              std::wstring::npos);
    // A start that failed is no leftover's doing: the quick check of its box lists no folder.
    EXPECT_TRUE(QuickCheckFiles(host, kDir, files).empty());
    const std::atomic<bool> cancelled{false};
    // The flag stays false, so the check runs to its end. The digest of nivel1.dat matches its
    // content, which leaves nivel3.dat as the one problem.
    const auto full = FullCheckFiles(host, kDir, files, [](const CheckProgress&) {}, cancelled, 1);
    ASSERT_EQ(full.problems.size(), 1U);
    EXPECT_TRUE(full.problems[0].leftover);
    EXPECT_EQ(full.problems[0].path, L"data\\nivel3.dat");
}

}  // namespace
}  // namespace velmora
