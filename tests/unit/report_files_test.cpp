/*
 * Checks which files a game's release may ask to have in a support report, and what the player
 * reads once the report is saved. A list of patterns goes through ReportFilePatternsOf, which
 * drops what could leave the game's folder; ChooseReportFiles then matches the rest against folder
 * listings, and SupportReportText puts the end of the chosen files into the text with the player's
 * names replaced. The report tests run on a FakeHostServices whose folders and files are set up
 * before the call, so no real disk is read.
 */
#include "window/report_files.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_host_services.h"
#include "window/support_report.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kDir = L"C:\\Users\\Ana\\Juegos\\Sombra";

TEST(ReportFiles, NamesMatchTheirPatternLetterCaseAside) {
    struct Case {
        const wchar_t* name;
        const wchar_t* pattern;
        bool matches;
    };
    // The rows with two stars need the matcher to go back: in aaab the first star must leave an a
    // for the pattern and the second must take what lies before b. A star also matches nothing at
    // all, as .log shows.
    const Case cases[] = {
        {L"motor.log", L"*.log", true},        {L"MOTOR.LOG", L"*.log", true},
        {L"motor.log.old", L"*.log", false},   {L"motor.txt", L"*.log", false},
        {L".log", L"*.log", true},             {L"a.log", L"?.log", true},
        {L"ab.log", L"?.log", false},          {L"crash-2026-12.txt", L"crash-*-*.txt", true},
        {L"crash-2026.txt", L"crash-*-*.txt", false}, {L"motor.log", L"motor.log", true},
        {L"motor.log", L"*", true},            {L"", L"*", true},
        {L"aaab", L"*a*b", true},              {L"aaa", L"*a*b", false},
        {L"Ñandú.log", L"ñandú.log", false},   // only A to Z fold, as the classic locale does
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.name) + L" ~ " + c.pattern));
        EXPECT_EQ(MatchesNamePattern(c.name, c.pattern), c.matches);
    }
}

TEST(ReportFiles, APatternThatCouldReachOutsideTheGamesFolderIsLeftOut) {
    const auto patterns = ReportFilePatternsOf(
        L"user\\logs\\*.log;user/crash/*.txt;engine.log;..\\*.log;C:\\Windows\\*.log;\\\\servidor\\*.log;"
        L"user\\*\\a.log;user\\..\\..\\x.log;logs:secreto;CON;user\\con\\*.log;;logs.\\*.log");
    // Three of thirteen items stay. The others climb out, name a drive or a share, have a wildcard
    // in the folder, a colon, the device name CON as file or folder, nothing at all, or a folder
    // ending in a dot.
    ASSERT_EQ(patterns.size(), 3U);
    EXPECT_EQ(patterns[0].folder, L"user\\logs");
    EXPECT_EQ(patterns[0].name, L"*.log");
    EXPECT_EQ(patterns[1].folder, L"user\\crash");
    EXPECT_EQ(patterns[1].name, L"*.txt");
    EXPECT_EQ(patterns[2].folder, L"");
    EXPECT_EQ(patterns[2].name, L"engine.log");
}

TEST(ReportFiles, EachPatternsFilesInNameOrderOnceNeverAFolderOrALinkAndAtMostTheLimit) {
    // The second pattern overlaps the first on B.log, and the third names a folder that is absent
    // from the listing and so adds nothing.
    const auto patterns = ReportFilePatternsOf(L"user\\logs\\*.log;user\\logs\\b*;missing\\*.log");
    std::vector<FolderEntry> entries{{L"c.log", false, false, 3}, {L"B.log", false, false, 2},
                                     {L"a.log", false, false, 1}, {L"old.log", true, false, 0},
                                     {L"elsewhere.log", false, true, 9}, {L"notes.txt", false, false, 4},
                                     {L"bb.txt", false, false, 5}};
    const std::vector<ListedFolder> listed{{L"user\\logs", entries}};
    // Plain character order would put B.log before a.log, so letter case is set aside. The order
    // of the patterns comes first: bb.txt follows c.log because only the second pattern takes it.
    EXPECT_EQ(ChooseReportFiles(patterns, listed),
              (std::vector<std::wstring>{L"user\\logs\\a.log", L"user\\logs\\B.log", L"user\\logs\\c.log",
                                         L"user\\logs\\bb.txt"}));
    std::vector<FolderEntry> many;
    for (int i = 0; i < 30; ++i) {
        // The tens give the letter and the units the digit, so 23 becomes runC3.log and the thirty
        // names are already in order.
        many.push_back({L"run" + std::wstring(1, static_cast<wchar_t>(L'A' + i / 10)) +
                            std::wstring(1, static_cast<wchar_t>(L'0' + i % 10)) + L".log",
                        false, false, 1});
    }
    const auto chosen = ChooseReportFiles(ReportFilePatternsOf(L"logs\\*.log"), {{L"logs", many}});
    ASSERT_EQ(chosen.size(), kReportFilesMost);
    EXPECT_EQ(chosen.front(), L"logs\\runA0.log");
}

TEST(ReportFiles, TheReportCarriesTheEndOfEachFileWithoutThePlayersNames) {
    FakeHostServices host;
    host.profile = L"C:\\Users\\Ana";
    host.folders = {kDir, kDir + L"\\user", kDir + L"\\user\\logs"};
    // The file is longer than the part shown by its last line, so that line survives only if the
    // end is kept, and not the beginning.
    const std::string longLog = std::string(kReportFileShown, 'x') + "\nfin: C:\\Users\\Ana\\Saves\\1.sav\n";
    host.AddFile(kDir + L"\\user\\logs\\motor.log", longLog);
    host.AddFile(kDir + L"\\user\\logs\\red.log", "conectado\r\n");
    host.AddFile(kDir + L"\\user\\logs\\notas.txt", "no pedido");
    ReportFacts facts{L"Sombra", L"1.0.0", L"sombra", std::nullopt, std::nullopt, {}, {}, {}};
    facts.reportFiles = L"user\\logs\\*.log;user\\capturas\\*.png";
    const auto text = SupportReportText(host, kDir, facts);
    const auto section = text.find(L"== Los archivos que pide el estudio ==\n--- user\\logs\\motor.log ---\n");
    // Stops here on a miss, since the searches below start from this position.
    ASSERT_NE(section, std::wstring::npos) << ::testing::PrintToString(text);
    EXPECT_NE(text.find(L"fin: %USERPROFILE%\\Saves\\1.sav\n", section), std::wstring::npos);
    // The game's folder lies under the profile too, so the name has to go from the report's own
    // lines as well as from the log.
    EXPECT_EQ(text.find(L"Ana"), std::wstring::npos);
    EXPECT_NE(text.find(L"--- user\\logs\\red.log ---\nconectado\n", section), std::wstring::npos);
    EXPECT_EQ(text.find(L"no pedido"), std::wstring::npos);
    // Only the end of a long file: at most its last kReportFileShown bytes.
    EXPECT_LT(text.size(), kReportFileShown + 16 * 1024);

    // The twin: a release that names no files has no such section, and lists no folder.
    FakeHostServices plain;
    // The same disk on a new host, whose list of calls starts empty; the last check depends on
    // that.
    plain.folders = host.folders;
    plain.files = host.files;
    plain.existingPaths = host.existingPaths;
    facts.reportFiles.clear();
    EXPECT_EQ(SupportReportText(plain, kDir, facts).find(L"archivos que pide"), std::wstring::npos);
    EXPECT_TRUE(plain.CallsStartingWith(L"ListFolder").empty());
}

TEST(ReportFiles, NamedFilesThatAreNotThereAreSaidSo) {
    FakeHostServices host;
    ReportFacts facts{L"Sombra", L"1.0.0", L"sombra", std::nullopt, std::nullopt, {}, {}, {}};
    facts.reportFiles = L"user/logs/*.log";
    // The pattern was given with forward slashes and is told back with backslashes, as it was
    // read.
    EXPECT_NE(SupportReportText(host, kDir, facts)
                  .find(L"== Los archivos que pide el estudio ==\nNo hay ninguno de estos archivos: user\\logs\\*.log\n"),
              std::wstring::npos);
}

TEST(ReportSavedText, SaysWhereWhereToSendItAndTheDumpToAttach) {
    // The mailto: in front of the address is not shown. With an empty contact, as below, the whole
    // sentence about where to send the file goes.
    EXPECT_EQ(ReportSavedText(L"C:\\Escritorio\\Informe.txt", L"mailto:soporte@estudio.example", std::nullopt),
              L"Se ha guardado el informe en tu escritorio:\nC:\\Escritorio\\Informe.txt\n\nEnvía este archivo a "
              L"soporte@estudio.example.\nAdjúntalo a tu mensaje: no se ha enviado nada a ningún sitio.");
    EXPECT_EQ(ReportSavedText(L"C:\\E\\I.txt", L"", std::wstring(L"C:\\J\\crash\\olm_engine 2027-01-03.dmp")),
              L"Se ha guardado el informe en tu escritorio:\nC:\\E\\I.txt\n\nAdjúntalo a tu mensaje: no se ha enviado "
              L"nada a ningún sitio.\n\nAdjunta también el volcado de la última partida, que dice al soporte dónde "
              L"falló:\nC:\\J\\crash\\olm_engine 2027-01-03.dmp");
}

}  // namespace
}  // namespace velmora
