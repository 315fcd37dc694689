/*
 * Checks the plain-text report a player sends to a game's support, built by SupportReportText from
 * a fake host and a ReportFacts. Each test lays out files, times and names in a FakeHostServices,
 * asks for the text and searches it for the sections that should or should not be there.
 * WriteSupportReport is then tested for the file it leaves on the desktop, and the address helpers
 * for the line telling the player where to send it. The fake host stands in for disk, clock and
 * account, so paths and dates in the expected text are fixed.
 */
#include "window/support_report.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/installation_check.h"
#include "fake_host_services.h"
#include "pe_builder.h"
#include "host/utf8_text.h"
#include "rulebook/olm_rules.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kProfile = L"C:\\Users\\Ana";
// Lies below kProfile, so a report that printed the folder as it stands would give the profile
// path away. The ñ and ú also take non-ASCII text through the report and its file name.
const std::wstring kDir = L"C:\\Users\\Ana\\AppData\\Local\\Programs\\La Sombra del Ñandú";

// The facts of a window that has neither started the game nor run a full check. Tests that need an
// outcome or a check result set it on their own copy.
ReportFacts Sombra() {
    return {L"La Sombra del Ñandú", L"2.1.0", L"com.estudionandu.sombra", std::nullopt, std::nullopt, {}, {}, {}};
}

// An installation a player has played: settings, two runs' logs, the window's error, a list.
void LayOutPlayedGame(FakeHostServices& host) {
    // Gives the file its bytes and also enters its path in existingPaths, which the fake host
    // keeps as a separate set.
    const auto add = [&host](const std::wstring& name, const std::string& bytes) {
        host.AddFile(kDir + L"\\" + name, bytes);
        host.existingPaths.insert(kDir + L"\\" + name);
    };
    add(L"olm.ini", "# mis ajustes\r\nfps_limit=45\r\nanisotropy=16\r\n");
    add(L"game_last_run.log", "olm_engine: la última partida, en C:\\Users\\Ana\\Saves\r\n");
    add(L"game_previous_run.log", "olm_engine: la partida de antes\r\n");
    // The last run is newer (200) than the previous one (100). The dates the report prints beside
    // the logs come from localTimes, set just below.
    host.writeTimes[kDir + L"\\game_last_run.log"] = 200;
    host.writeTimes[kDir + L"\\game_previous_run.log"] = 100;
    host.localTimes[kDir + L"\\game_last_run.log"] = {2026, 12, 16, 10, 30, 0};
    host.localTimes[kDir + L"\\game_previous_run.log"] = {2026, 12, 15, 21, 5, 9};
    // The profile path is in lower case here, so the report has to replace it without regard to
    // letter case.
    add(L"olm_launcher_error.log", "Traceback: c:\\users\\ana\\AppData\\olm_window.py\r\n");
    add(L"bin\\olm_engine.exe", "MZ");
    // Each file takes two lines in the list: "# size path", then its digest and path. The engine's
    // listed size of 2 matches the bytes "MZ", while motor_sonido.dll is listed with 9 bytes and
    // never added, so the check has one missing file to name.
    add(L"olm_files.sha256", "# 2 bin/olm_engine.exe\n" + FakeHostServices::DigestOf("MZ") +
                                 "  bin/olm_engine.exe\n# 9 bin/motor_sonido.dll\n" + std::string(64, 'a') +
                                 "  bin/motor_sonido.dll\n");
}

TEST(SupportReport, HoldsEveryPartAStudioNeedsAndNoProfilePath) {
    FakeHostServices host;
    host.profile = kProfile;
    LayOutPlayedGame(host);
    auto facts = Sombra();
    facts.lastOutcome = L"El juego terminó con el código 3.";
    const auto text = SupportReportText(host, kDir, facts);
    // Line ends are plain LF in the expected text although the files were laid out with CRLF, so
    // the text is normalised before it is written out. The olm.ini is shown as it stands and again
    // as the settings the game receives, such as anisotropy=16 becoming KEST_ANISOTROPY=16.
    for (const std::wstring& part : std::initializer_list<std::wstring>{
             L"Informe de La Sombra del Ñandú para su soporte\nHecho el 16/12/2026 a las 10:42:07\n",
             L"Juego: La Sombra del Ñandú\nVersión: 2.1.0\nIdentificador: com.estudionandu.sombra\n",
             L"Windows: Windows 10.0, compilación 19045\n",
             L"Carpeta del juego: %USERPROFILE%\\AppData\\Local\\Programs\\La Sombra del Ñandú\n",
             L"== olm.ini, tal como está ==\n# mis ajustes\nfps_limit=45\nanisotropy=16\n",
             L"KEST_RCAS=1\nKEST_ANISOTROPY=16\nKEST_FRAMES_AHEAD=1\nKEST_ASYNC_SHADERS=1\nKEST_FPS_LIMIT=60\n",
             L"== Cómo terminó la última partida ==\nEl juego terminó con el código 3.\n",
             L"(16/12/2026 10:30:00)",
             L"olm_engine: la última partida, en %USERPROFILE%\\Saves",
             L"(15/12/2026 21:05:09)",
             L"olm_engine: la partida de antes",
             L"Traceback: %USERPROFILE%\\AppData\\olm_window.py",
             L"== Los archivos del juego ==\nComprobación rápida, que solo compara los tamaños («Comprobar archivos» "
             L"no se ha usado en esta ventana):\nFalta o ha cambiado este archivo del juego:\nbin\\motor_sonido.dll "
             L"(no "
             L"está)",
         }) {
        // Narrowing character by character serves the failure message alone and may garble
        // accents; the search itself compares wide text.
        EXPECT_NE(text.find(part), std::wstring::npos) << std::string(part.begin(), part.end());
    }
    EXPECT_EQ(text.find(L"Ana"), std::wstring::npos) << "no profile path, in any letter case";
    // The backslash is needed: "ana" by itself also ends the ordinary word "ventana", which this
    // report contains.
    EXPECT_EQ(text.find(L"ana\\"), std::wstring::npos);
}

TEST(SupportReport, AFreshInstallationSaysWhatItLacksInsteadOfInventingIt) {
    FakeHostServices host;
    const auto text = SupportReportText(host, kDir, Sombra());
    // The element type is spelled out because the list mixes literals with a std::wstring, from
    // which a bare braced list could not deduce one type.
    for (const std::wstring& part : std::initializer_list<std::wstring>{
             L"No hay olm.ini: el juego usa sus valores por defecto.",
             L"KEST_RCAS=1\nKEST_ANISOTROPY=8\n",
             L"Esta ventana no ha iniciado el juego desde que se abrió.",
             L"No hay registro de la partida anterior.",
             std::wstring(kNoFileListText),
         }) {
        EXPECT_NE(text.find(part), std::wstring::npos) << std::string(part.begin(), part.end());
    }
    EXPECT_EQ(text.find(L"olm_launcher_error.log"), std::wstring::npos) << "no error log, no part for it";
}

// The section depends on two things: an engine file to read imports from, and the DLL it imports
// being found in System32. With no engine the section is left out, rather than saying that nothing
// is lacking.
TEST(SupportReport, SaysWhatThePlayersWindowsLacksOfWhatTheEngineNeeds) {
    struct Case {
        const char* name;
        bool engine;
        bool runtime;
        std::wstring section;  // empty: no section
    };
    const Case cases[] = {
        {"the runtime missing", true, false,
         L"== Lo que le falta a Windows ==\nA tu Windows le falta VCRUNTIME140.dll, que viene con «Microsoft Visual C++ "
         L"2015-2022 Redistributable (x64)». Instálalo desde la página de Microsoft y vuelve a jugar.\n"},
        {"the twin, the runtime there", true, true,
         L"== Lo que le falta a Windows ==\nNada: Windows tiene todos los archivos DLL que el motor del juego necesita.\n"},
        {"no engine to look at", false, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        const std::wstring engine = kDir + L"\\bin\\olm_engine.exe";
        if (c.engine) {
            // An x64 image importing memcpy from VCRUNTIME140.dll; the runtime built below exports
            // that same function, so the import can be met.
            host.AddFile(engine, testing::BuildPe({kMachineAmd64, false, {{"VCRUNTIME140.dll", {"memcpy"}}}, {}, {}}));
            host.existingPaths.insert(engine);
        }
        if (c.runtime) {
            const std::wstring runtime = L"C:\\Windows\\System32\\VCRUNTIME140.dll";
            host.AddFile(runtime, testing::BuildPe({kMachineAmd64, true, {}, {}, {"memcpy"}}));
            host.existingPaths.insert(runtime);
        }
        const auto text = SupportReportText(host, kDir, Sombra());
        if (c.section.empty()) {
            EXPECT_EQ(text.find(L"Lo que le falta a Windows"), std::wstring::npos);
        } else {
            // Matching the end of the text also pins the section as the last one, set off by a
            // blank line.
            EXPECT_TRUE(text.ends_with(L"\n\n" + c.section)) << DecodeUtf8Lossy(Utf8Of(text));
        }
    }
}

TEST(SupportReport, IsWrittenOnTheDesktopUnderANameOfItsOwnAndNeverOverAnEarlierOne) {
    FakeHostServices host;
    LayOutPlayedGame(host);
    const auto first = WriteSupportReport(host, kDir, Sombra());
    ASSERT_TRUE(first.path.has_value());
    // The minute is the finest part of the name, so two reports made within 10:42 would share it.
    // Hyphens stand in for the time's colon, which Windows does not allow in file names.
    EXPECT_EQ(*first.path, L"C:\\Users\\Ana\\Desktop\\Informe de La Sombra del Ñandú 2026-12-16 10-42.txt");
    const auto& bytes = host.files[*first.path];
    // The file opens with the UTF-8 byte order mark. The literal is split after \x91 because the
    // "a" that follows is a hex digit and would be read as part of the escape.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBFInforme de La Sombra del \xC3\x91"
                          "and\xC3\xBA para su soporte\r\n",
                          0),
              0U);
    // The first LF after the title must sit one place after the first CRLF, so a bare LF there
    // fails the test.
    EXPECT_EQ(bytes.find("\n", bytes.find("soporte")), bytes.find("\r\n", bytes.find("soporte")) + 1) << "CRLF";
    // Marks the first report as present, so the second call, at the same minute, finds its name
    // taken and moves on to "(2)".
    host.existingPaths.insert(*first.path);
    const auto second = WriteSupportReport(host, kDir, Sombra());
    ASSERT_TRUE(second.path.has_value());
    EXPECT_EQ(*second.path, L"C:\\Users\\Ana\\Desktop\\Informe de La Sombra del Ñandú 2026-12-16 10-42 (2).txt");
    // Without a desktop to write on, nothing is written and the window is told.
    host.desktop.reset();
    EXPECT_FALSE(WriteSupportReport(host, kDir, Sombra()).path.has_value());
    // A colon in the game's name becomes a hyphen while the ampersand stays, and one-digit months,
    // days, hours and minutes are padded to two.
    EXPECT_EQ(SupportReportFileName(L"Tom & Ana: 2", {2027, 1, 2, 9, 5, 0}),
              L"Informe de Tom & Ana- 2 2027-01-02 09-05.txt");
}

// The full check this window ran stands for the files, with its time; the twin without one gives
// the quick check and says it compares sizes only.
TEST(SupportReport, TellsTheLastFullCheckOfThisWindowOrThatOnlySizesWereCompared) {
    FakeHostServices host;
    LayOutPlayedGame(host);
    host.AddFile(kDir + L"\\bin\\motor_sonido.dll", std::string(9, 'x'));  // its listed size, not its content
    auto facts = Sombra();
    const auto quick = SupportReportText(host, kDir, facts);
    EXPECT_NE(quick.find(L"solo compara los tamaños"), std::wstring::npos);
    EXPECT_NE(quick.find(L"Los 2 archivos de la lista están en su sitio y con su tamaño."), std::wstring::npos);
    // A stored result takes the place of the quick check. The files on the host are unchanged, so
    // the quick check would still find both in place, and the last expectation makes sure its
    // sentence is gone.
    facts.lastFullCheck = L"Falta o ha cambiado este archivo del juego:\nbin\\motor_sonido.dll (ha cambiado)";
    facts.lastFullCheckTime = {2026, 12, 16, 10, 40, 5};
    const auto full = SupportReportText(host, kDir, facts);
    EXPECT_NE(
        full.find(L"== Los archivos del juego ==\nComprobación completa («Comprobar archivos») del 16/12/2026 a "
                  L"las 10:40:05:\nFalta o ha cambiado este archivo del juego:\nbin\\motor_sonido.dll (ha cambiado)"),
        std::wstring::npos);
    EXPECT_EQ(full.find(L"en su sitio"), std::wstring::npos);
}

// What the report copies, at its limits: an olm.ini of 64 KiB whole and one byte more cut at its
// start; the end of a long error log, not its start; and every file of a whole installation counted.
TEST(SupportReport, CopiesFilesUpToTheirLimitsAndCountsAWholeInstallation) {
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "one byte over" : "at the limit");
        FakeHostServices host;
        std::string settings = "# primera\r\n";
        // The filler makes up the exact size: 65536 less the 11 bytes of the first line and the 9
        // of "\r\n# fin\r\n" leaves 65516, or 65517 in the round that goes one over.
        settings += std::string(64 * 1024 - settings.size() - 9 + (over ? 1 : 0), 'x') + "\r\n# fin\r\n";
        ASSERT_EQ(settings.size(), 64U * 1024 + (over ? 1 : 0));
        host.AddFile(kDir + L"\\olm.ini", settings);
        std::string errors =
            "Traceback: el principio\r\n" + std::string(300 * 1024, 'y') + "\r\nEl final del error\r\n";
        host.AddFile(kDir + L"\\olm_launcher_error.log", errors);
        std::string list;
        // One-byte files match their listed size of 1. Their digests are made up, which does not
        // matter to a check that compares sizes.
        for (int i = 0; i < 37; ++i) {
            const std::string name = "datos/f" + std::to_string(i) + ".dat";
            list += "# 1 " + name + "\n" + std::string(64, 'a') + "  " + name + "\n";
            host.AddFile(kDir + L"\\datos\\f" + std::to_wstring(i) + L".dat", "z");
        }
        host.AddFile(kDir + L"\\olm_files.sha256", list);
        const auto text = SupportReportText(host, kDir, Sombra());
        EXPECT_EQ(text.find(L"# primera") != std::wstring::npos, !over);
        // Cuts the text before the next heading, so a shortening notice under a later part, such
        // as the long error log, cannot be taken for one about olm.ini.
        const auto settingsPart = text.substr(0, text.find(L"== Lo que el juego"));
        EXPECT_EQ(settingsPart.find(L"[…] (se muestra solo el final del registro)\n") != std::wstring::npos, over);
        EXPECT_NE(text.find(L"# fin"), std::wstring::npos);
        EXPECT_NE(text.find(L"El final del error"), std::wstring::npos);
        EXPECT_EQ(text.find(L"el principio"), std::wstring::npos);
        EXPECT_NE(text.find(L"Los 37 archivos de la lista están en su sitio y con su tamaño."), std::wstring::npos);
    }
}

// The account and the computer alone, and the profile through its short name.
TEST(SupportReport, NamesNeitherTheAccountNorTheComputer) {
    FakeHostServices host;
    host.profile = L"C:\\Users\\Juan Pérez";
    host.shortPaths[L"C:\\Users\\Juan Pérez"] = L"C:\\Users\\JUANPR~1";
    host.accountName = L"Juan Pérez";
    host.computerName = L"SALON-PC";
    // Written with the profile's short name, which has to be recognised as the same profile and
    // still become %USERPROFILE%.
    const std::wstring folder = L"C:\\Users\\JUANPR~1\\AppData\\Local\\Programs\\Sombra";
    host.AddFile(folder + L"\\olm.ini", "# de Juan Pérez en SALON-PC\r\nfps_limit=45\r\n");
    const auto text = SupportReportText(host, folder, Sombra());
    EXPECT_NE(text.find(L"Carpeta del juego: %USERPROFILE%\\AppData\\Local\\Programs\\Sombra\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"# de %USERNAME% en %COMPUTERNAME%\n"), std::wstring::npos);
    EXPECT_EQ(text.find(L"Juan"), std::wstring::npos);
    EXPECT_EQ(text.find(L"JUANPR"), std::wstring::npos);
    EXPECT_EQ(text.find(L"SALON"), std::wstring::npos);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The support address as a player reads it, and the line beside "Crear informe".
TEST(SupportReport, TheSupportAddressReadsAsAPlayerReadsIt) {
    // A mail address loses its scheme and its query. A web address loses its scheme and a trailing
    // slash but keeps its port, path and query, since those are part of where it leads.
    const struct {
        const wchar_t* url;
        const wchar_t* shown;
    } rows[] = {
        {L"mailto:soporte@estudio.example", L"soporte@estudio.example"},
        {L"mailto:soporte@estudio.example?subject=Sombra", L"soporte@estudio.example"},
        {L"https://estudio.example/", L"estudio.example"},
        {L"https://estudio.example/soporte?juego=sombra", L"estudio.example/soporte?juego=sombra"},
        {L"http://estudio.example:8080/ayuda/", L"estudio.example:8080/ayuda"},
        {L"", L""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SupportAddressShown(row.url), row.shown) << Utf8Of(row.url);
        // An empty address gives an empty line, not the sentence with nothing after it.
        EXPECT_EQ(SendReportToText(row.url),
                  *row.shown == L'\0' ? std::wstring() : std::wstring(L"Envía este archivo a ") + row.shown);
    }
    std::size_t size = 0;
    // The C entry point takes UTF-8 bytes with their length, 18 for this address, and reports the
    // answer's length through size. The answer is copied into a string before olm_free releases
    // it.
    char* answer = olm_send_report_to("mailto:a@b.example", 18, &size);
    EXPECT_EQ(std::string(answer, size),
              "Env\xc3\xad"
              "a este archivo a a@b.example");
    olm_free(answer);
}

}  // namespace
}  // namespace velmora
