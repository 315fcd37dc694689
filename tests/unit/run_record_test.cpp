/*
 * Runs are turned into tab-separated text and read back, first through RunRecordBytes and
 * ReadRunRecord alone, then through RunEngine, which keeps game_runs.txt in the game's folder. A
 * FakeHostServices stands for Windows: a test sets its files, clock, environment and exit code,
 * lets RunEngine work on it, and then looks at the files left and the order of the calls logged.
 * The same records feed what the player reads: LastRunText, the model's GameOutcome and the
 * support report. Runs are held oldest first, so the last element is the latest run and the report
 * has to turn the order round.
 */
#include "engine/run_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_run.h"
#include "fake_host_services.h"
#include "window/settings_window_model.h"
#include "window/support_report.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kDir = L"C:\\Juegos\\Velmora";
const std::wstring kEngine = kDir + L"\\bin\\olm_engine.exe";
const std::wstring kRecord = kDir + L"\\game_runs.txt";

// Builds a finished run that began at 10:minute:07 and ended at 11:minute:09, so the minute tells
// the runs of a test apart. The two empty fields at the end are the fault and the dump, which the
// crash tests fill in.
RecordedRun Ended(unsigned minute, RunStarter starter, ExitCode code) {
    return {{2027, 1, 3, 10, minute, 7}, LocalTime{2027, 1, 3, 11, minute, 9}, starter, code, L"game_last_run.log", {}, {}};
}

TEST(RunRecord, ReadsBackWhatItWritesAndKeepsTheNewestTwenty) {
    std::vector<RecordedRun> runs;
    // 25 finished runs and the open one below make 26, six more than are kept. The code carries
    // the index, so run 24 has 0xC0000018, and as 24 divides by 3 its starter is the shortcut.
    for (unsigned i = 0; i < 25; ++i) {
        runs.push_back(Ended(i, i % 3 == 0 ? RunStarter::Shortcut : RunStarter::SettingsWindow, 0xC0000000U + i));
    }
    // A run still going, or whose end was not seen, has neither an end time nor an exit code.
    runs.push_back(
        {{2027, 1, 3, 12, 0, 0}, std::nullopt, RunStarter::OtherProgram, std::nullopt, L"game_last_run-2.log", {}, {}});
    const auto bytes = RunRecordBytes(runs);
    ASSERT_TRUE(bytes.starts_with("# Las últimas partidas"));
    EXPECT_NE(bytes.find("2027-01-03 10:24:07\t2027-01-03 11:24:09\tacceso directo\t0xC0000018\tgame_last_run.log\r\n"),
              std::string::npos);
    // The missing end and code leave empty fields between their tabs, so the later fields keep
    // their places. The empty fault and dump add no tabs at the end of the line.
    EXPECT_TRUE(bytes.ends_with("2027-01-03 12:00:00\t\totro programa\t\tgame_last_run-2.log\r\n"));
    const auto read = ReadRunRecord(bytes);
    ASSERT_EQ(read.size(), kRunsKept);
    // 26 runs less the 20 kept drops minutes 0 to 5, which leaves minute 6 in front.
    EXPECT_EQ(read.front().started.minute, 6U) << "the oldest went";
    // The open run is the last element, so the latest finished one, minute 24, stands second from
    // the end.
    EXPECT_EQ(*read[read.size() - 2].code, 0xC0000018U);
    EXPECT_EQ(read[read.size() - 2].starter, RunStarter::Shortcut);
    EXPECT_FALSE(read.back().ended);
    EXPECT_EQ(read.back().log, L"game_last_run-2.log");
    // Line ends of either kind.
    std::string unix = bytes;
    std::erase(unix, '\r');
    EXPECT_EQ(ReadRunRecord(unix).size(), kRunsKept);
}

// A line the program never writes is passed over; each beside the good one it was made from.
TEST(RunRecord, PassesOverEveryLineItDoesNotWrite) {
    // Five fields are the shortest line accepted; a fault and a dump may follow as the sixth and
    // seventh.
    const std::string good = "2027-01-03 10:42:07\t2027-01-03 10:55:12\tacceso directo\t0xC0000005\tgame_last_run.log";
    ASSERT_EQ(ReadRunRecord(good).size(), 1U);
    // In order: a field too few, eight fields, a dump name that climbs out of its folder, month
    // 13, hour 24, a T between date and time, an unknown starter, hexadecimal digits in small
    // letters, an end without a code, a code without an end, and a log name that climbs out of the
    // folder. End and code have to be both there or both empty.
    const char* bad[] = {
        "2027-01-03 10:42:07\t2027-01-03 10:55:12\tacceso directo\t0xC0000005",
        "2027-01-03 10:42:07\t2027-01-03 10:55:12\tacceso directo\t0xC0000005\tgame_last_run.log\ta\tb\tmás",
        "2027-01-03 10:42:07\t2027-01-03 10:55:12\tacceso directo\t0xC0000005\tgame_last_run.log\ta\t..\\x.dmp",
        "2027-13-03 10:42:07\t2027-01-03 10:55:12\tacceso directo\t0xC0000005\tgame_last_run.log",
        "2027-01-03 24:42:07\t2027-01-03 10:55:12\tacceso directo\t0xC0000005\tgame_last_run.log",
        "2027-01-03T10:42:07\t2027-01-03 10:55:12\tacceso directo\t0xC0000005\tgame_last_run.log",
        "2027-01-03 10:42:07\t2027-01-03 10:55:12\tun amigo\t0xC0000005\tgame_last_run.log",
        "2027-01-03 10:42:07\t2027-01-03 10:55:12\tacceso directo\t0xc0000005\tgame_last_run.log",
        "2027-01-03 10:42:07\t2027-01-03 10:55:12\tacceso directo\t\tgame_last_run.log",
        "2027-01-03 10:42:07\t\tacceso directo\t0xC0000005\tgame_last_run.log",
        "2027-01-03 10:42:07\t2027-01-03 10:55:12\tacceso directo\t0xC0000005\t..\\..\\Windows\\win.ini",
    };
    for (const auto* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(ReadRunRecord(line).empty());
    }
}

// The starter is worked out from two signs: the shortcut flag of the host, and the word a settings
// window leaves in the environment. A word that is not the expected one counts as another program,
// the same as no word.
TEST(RunRecord, EachRunIsWrittenAsItStartsAndAsItEndsWithHowItWasStarted) {
    const struct {
        bool fromShortcut;
        const wchar_t* startedBy;  // what a settings window set, if anything
        const char* field;
    } rows[] = {
        {true, nullptr, "acceso directo"},
        {false, L"ventana de ajustes", "ventana de ajustes"},
        {false, nullptr, "otro programa"},
        {false, L"otra cosa", "otro programa"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        FakeHostServices host;
        host.fromShortcut = row.fromShortcut;
        host.exitCode = 0xC0000005U;
        // The variable is left unset for a null, so that no word and an unknown word are tested
        // apart.
        if (row.startedBy != nullptr) {
            host.environment[kStartedByVariable] = row.startedBy;
        }
        // The record already holds a line that is no run. Writing the new run rebuilds the file
        // from what could be read, so that line has to be gone afterwards.
        host.AddFile(kRecord, "# una línea que sobra\r\nno es una partida\r\n");
        static_cast<void>(RunEngine(host, L"\"" + kEngine + L"\"", kDir, kEngine));
        // The engine never sees the window's word: it is gone before the engine starts.
        EXPECT_EQ(host.environment.count(kStartedByVariable), 0U);
        // A started process normally inherits its parent's environment, so taking the variable
        // away after the start would come too late. The order is checked just for the rows where
        // there was something to remove.
        if (row.startedBy != nullptr) {
            EXPECT_LT(host.IndexOfCall(L"WriteEnvironmentVariable VELMORA_STARTED_BY removed"),
                      host.IndexOfCall(L"StartProcess \"" + kEngine + L"\""));
        }
        const auto& record = host.files.at(kRecord);
        EXPECT_EQ(record.find("no es una partida"), std::string::npos);
        const auto runs = ReadRunRecord(record);
        // The run is written at its start and again at its end, yet one entry is left: the second
        // writing completes the first instead of adding to it.
        ASSERT_EQ(runs.size(), 1U);
        EXPECT_NE(record.find(std::string("\t") + row.field + "\t0xC0000005\tgame_last_run.log\r\n"),
                  std::string::npos)
            << record;
        // The temporary file used for writing the record must not stay in the player's folder.
        EXPECT_EQ(host.files.count(kDir + L"\\.game_runs.tmp"), 0U);
    }
}

// No text comes back for a clean exit, for an empty record, and for a run without an end, which
// has no code to judge.
TEST(RunRecord, AWindowSaysTheLastRunOnlyWhenItDidNotEndWell) {
    EXPECT_EQ(LastRunText({Ended(42, RunStarter::Shortcut, 0)}), L"");
    EXPECT_EQ(LastRunText({}), L"");
    EXPECT_EQ(LastRunText({{{2027, 1, 3, 10, 42, 7}, std::nullopt, RunStarter::Shortcut, std::nullopt, {}, {}, {}}}), L"");
    // The last element decides: the clean run of minute 1 is passed over for the crash of minute
    // 42. The date reads day first and without leading zeros, 3/1/2027.
    EXPECT_EQ(LastRunText({Ended(1, RunStarter::Shortcut, 0), Ended(42, RunStarter::Shortcut, 0xC0000005U)}),
              L"La última partida (3/1/2027 10:42:07, desde un acceso directo): El juego terminó con el código "
              L"0xC0000005: intentó usar memoria que no era suya (violación de acceso).");
}

TEST(RunRecord, TheReportListsTheLastRunsNewestFirstAndTellsTheLastWhenTheWindowSawNone) {
    ReportFacts facts{L"Velmora", L"1.2.0", L"Velmora", std::nullopt, std::nullopt, {}, {}, {}};
    ReportMaterial material;
    // Given oldest first, as the record holds them; the report has to show the shortcut's run of
    // 10:42 before the window's of 10:01.
    material.runs = {Ended(1, RunStarter::SettingsWindow, 0), Ended(42, RunStarter::Shortcut, 0xC0000005U)};
    const auto text = SupportReportTextOf(facts, material);
    // With no outcome seen by this window, the section is filled from the last recorded run.
    const auto last = text.find(L"== Cómo terminó la última partida ==\n3/1/2027 10:42:07 a 3/1/2027 11:42:09, desde "
                                L"un acceso directo: El juego terminó con el código 0xC0000005");
    ASSERT_NE(last, std::wstring::npos) << text;
    const auto list = text.find(L"== Las últimas partidas, la más reciente primero ==\n3/1/2027 10:42:07");
    ASSERT_NE(list, std::wstring::npos) << text;
    // Both searches begin at the list's heading, because the section above it also says \"desde un
    // acceso directo\" and would be found first.
    EXPECT_LT(text.find(L"desde un acceso directo", list), text.find(L"desde la ventana de ajustes", list));
    EXPECT_NE(text.find(L"Registro: game_last_run.log."), std::wstring::npos);
    // What this window saw comes first; without a record, as before.
    facts.lastOutcome = L"La partida terminó bien.";
    EXPECT_NE(SupportReportTextOf(facts, material).find(L"== Cómo terminó la última partida ==\nLa partida terminó bien."),
              std::wstring::npos);
    // With neither a record nor an outcome, the report says the window started nothing, and the
    // list's heading goes away along with its lines.
    material.runs.clear();
    facts.lastOutcome.reset();
    const auto without = SupportReportTextOf(facts, material);
    EXPECT_NE(without.find(L"Esta ventana no ha iniciado el juego desde que se abrió."), std::wstring::npos);
    EXPECT_EQ(without.find(L"== Las últimas partidas"), std::wstring::npos);
}

// With crash dumps, the engine runs under this program's debugger: the dump goes to the crash
// folder under the run's time, the record and the box say where it crashed, and only the newest
// dumps stay. Without a crash, neither a place nor a dump.
TEST(RunRecord, ACrashUnderTheDebuggerIsPlacedDumpedAndRecordedAndOnlyTheNewestDumpsStay) {
    // Both passes start from the same six earlier crashes, so dumps are thinned out whether or not
    // this run adds one.
    for (const bool crashed : {true, false}) {
        SCOPED_TRACE(crashed ? "a crash" : "the twin, a clean exit");
        FakeHostServices host;
        host.fromShortcut = true;
        host.exitCode = crashed ? 0xC0000005U : 0U;
        if (crashed) {
            host.debugged.crash = 0xC0000005U;
            host.debugged.faultModule = L"motor.dll";
            host.debugged.faultOffset = 0x1a2b;
            host.debugged.dumpWritten = true;
        }
        // Six earlier crashes, each with its dump.
        std::vector<RecordedRun> earlier;
        // Six dumps are already more than are kept, so the oldest has to go in the clean pass too.
        for (unsigned i = 0; i < 6; ++i) {
            auto run = Ended(i, RunStarter::Shortcut, 0xC0000005U);
            run.fault = L"motor.dll+0x10";
            // The name is made from the start time with dashes for the colons, which Windows does
            // not allow in file names: 12:30:00 gives \"olm_engine 2027-01-03 12-30-00.dmp\".
            run.dump = CrashDumpName(run.started);
            host.AddFile(kDir + L"\\crash\\" + run.dump, "MDMP");
            earlier.push_back(run);
        }
        host.AddFile(kRecord, RunRecordBytes(earlier));
        // The clock at the start of the run; the dump's name below follows from it.
        host.now = {2027, 1, 3, 12, 30, 0};
        EXPECT_EQ(RunEngine(host, L"\"" + kEngine + L"\"", kDir, kEngine, {true}), host.exitCode.value());
        ASSERT_EQ(host.processStarts.size(), 1U);
        EXPECT_NE(host.processStarts[0].creationFlags & kCreateDebugOnlyThisProcess, 0U);
        // Under the debugger the exit code does not come from the plain wait, so that call must be
        // absent.
        EXPECT_TRUE(host.CallsStartingWith(L"WaitForExitCode").empty());
        // The path is handed over before anyone knows whether the game will crash, so the clean
        // pass has one as well.
        ASSERT_EQ(host.dumpPaths, std::vector<std::wstring>{kDir + L"\\crash\\olm_engine 2027-01-03 12-30-00.dmp"});
        const auto runs = ReadRunRecord(host.files.at(kRecord));
        // Six earlier runs and this one: a run that loses its dump keeps its line in the record.
        ASSERT_EQ(runs.size(), 7U);
        std::size_t dumps = 0;
        for (const auto& run : runs) {
            const bool there = !run.dump.empty();
            // Record and folder have to agree for each run. For an empty name the path ends at the
            // folder's backslash, where the fake holds no file, so both sides are false.
            EXPECT_EQ(there, host.files.count(kDir + L"\\crash\\" + run.dump) != 0);
            dumps += there ? 1 : 0;
        }
        EXPECT_EQ(dumps, kDumpsKept);
        EXPECT_TRUE(runs.front().dump.empty()) << "the oldest dump went";
        // The place is the module's name and the offset within it in small hexadecimal digits.
        EXPECT_EQ(runs.back().fault, crashed ? L"motor.dll+0x1a2b" : L"");
        EXPECT_EQ(runs.back().dump, crashed ? L"olm_engine 2027-01-03 12-30-00.dmp" : L"");
        if (crashed) {
            ASSERT_EQ(host.questions.size(), 1U);
            EXPECT_NE(host.questions[0].text.find(L"El fallo ocurrió en motor.dll+0x1a2b. Se guardó un volcado para el "
                                                  L"soporte del juego: crash\\olm_engine 2027-01-03 12-30-00.dmp."),
                      std::wstring::npos)
                << host.questions[0].text;
        } else {
            EXPECT_TRUE(host.questions.empty());
        }
    }
    // Without dumps, no debugger.
    FakeHostServices host;
    static_cast<void>(RunEngine(host, L"\"" + kEngine + L"\"", kDir, kEngine, {false}));
    EXPECT_EQ(host.processStarts[0].creationFlags & kCreateDebugOnlyThisProcess, 0U);
    EXPECT_TRUE(host.CallsStartingWith(L"DebugEngine").empty());
    // Under Wine, whose debugger breaks an engine's exceptions, none unless the player asks.
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked for under Wine" : "under Wine");
        // A host that reports a Wine version; RunEngine is still called with dumps turned on, so
        // the environment variable alone decides between the two passes.
        FakeHostServices wine;
        wine.wineVersion = L"8.0";
        if (asked) {
            wine.environment[kCrashDumpsUnderWine] = L"1";
        }
        static_cast<void>(RunEngine(wine, L"\"" + kEngine + L"\"", kDir, kEngine, {true}));
        EXPECT_EQ((wine.processStarts[0].creationFlags & kCreateDebugOnlyThisProcess) != 0, asked);
        EXPECT_EQ(wine.CallsStartingWith(L"DebugEngine").size(), asked ? 1U : 0U);
    }
}

// A window that watched the game adds where it crashed, as the record says, for the code it saw.
TEST(RunRecord, AWindowsOutcomeSaysWhereTheGameItWatchedCrashed) {
    auto crashed = Ended(42, RunStarter::SettingsWindow, 0xC0000005U);
    crashed.fault = L"motor.dll+0x1a2b";
    crashed.dump = L"olm_engine 2027-01-03 10-42-07.dmp";
    // The record holds 0xC0000005. A window that saw 0xC000001D saw another end, so the recorded
    // place must not be attached to it.
    for (const ExitCode code : {0xC0000005U, 0xC000001DU}) {
        SCOPED_TRACE(code);
        FakeHostServices host;
        host.AddFile(kRecord, RunRecordBytes({crashed}));
        SettingsWindowModel model(host, kDir);
        const auto outcome = model.GameOutcome(code);
        const bool placed = outcome.ends_with(L" El fallo ocurrió en motor.dll+0x1a2b. Se guardó un volcado para el "
                                              L"soporte del juego: crash\\olm_engine 2027-01-03 10-42-07.dmp.");
        EXPECT_EQ(placed, code == 0xC0000005U) << outcome;
    }
}

TEST(SupportReport, SaysWhenItRunsUnderWineAndWhichVelmoraTheGameShips) {
    ReportFacts facts{L"Velmora", L"1.2.0", L"Velmora", std::nullopt, std::nullopt, {}, {}, {}};
    ReportMaterial material;
    material.windowsVersion = L"Windows 6.1, compilación 7601";
    EXPECT_NE(SupportReportTextOf(facts, material).find(L"\nWindows: Windows 6.1, compilación 7601\n"), std::wstring::npos);
    material.wineVersion = L"8.0";
    // The build adds a line of its own straight after the program's version, and Wine is added to
    // the line of Windows.
    facts.launcherBuild = L"3d14fc6a1b2c";
    EXPECT_NE(SupportReportTextOf(facts, material).find(L"\nVelmora.exe: 1.2.0\nCompilación de Velmora: 3d14fc6a1b2c\n"),
              std::wstring::npos);
    EXPECT_NE(SupportReportTextOf(facts, material)
                  .find(L"\nWindows: Windows 6.1, compilación 7601, bajo Wine 8.0 (o Proton)\n"),
              std::wstring::npos);
}

TEST(SupportReport, SaysWhatMachineTheGameRunsOnAndWhereItCameFrom) {
    ReportFacts facts{L"Velmora", L"1.2.0", L"Velmora", std::nullopt, std::nullopt, {}, {}, {}};
    ReportMaterial material;
    material.machine.memoryTotal = 16ULL * 1024 * 1024 * 1024;
    // 200 MB are 200/1024 of a GB, about 0.195, so 9.195 is shown as \"9,2\", with a decimal
    // comma.
    material.machine.memoryAvailable = 9ULL * 1024 * 1024 * 1024 + 200ULL * 1024 * 1024;
    material.machine.diskFree = 120ULL * 1024 * 1024 * 1024;
    material.machine.screen = std::pair<unsigned, unsigned>(1920, 1080);
    material.machine.scale = 125;
    material.machine.adapters = {L"NVIDIA GeForce RTX 3060", L"Intel(R) UHD Graphics 770"};
    material.fromSetup = true;
    const auto text = SupportReportTextOf(facts, material);
    // The text is matched as one piece from its heading, which pins the order of the lines as well
    // as their words. Each graphics adapter gets its own line.
    EXPECT_NE(text.find(L"== El equipo ==\nMemoria: 16,0 GB (libre: 9,2 GB)\nEspacio libre en la unidad del juego: 120,0 GB\n"
                        L"Pantalla principal: 1920 × 1080, al 125 %\nTarjeta gráfica: NVIDIA GeForce RTX 3060\n"
                        L"Tarjeta gráfica: Intel(R) UHD Graphics 770\nInstalado con su instalador.\n"),
              std::wstring::npos)
        << text;
    // Every time of the report is the player's local one, in its zone.
    material.utcOffset = 60;
    EXPECT_NE(SupportReportTextOf(facts, material).find(L" (hora local, UTC+01:00)\n"), std::wstring::npos);
    // The offset is in minutes: 270 is 4 hours and 30 minutes, and the minus sign is written once,
    // before the hours.
    material.utcOffset = -270;
    EXPECT_NE(SupportReportTextOf(facts, material).find(L" (hora local, UTC-04:30)\n"), std::wstring::npos);
    // What the system would not say is left out; a ZIP's folder is said as one.
    ReportMaterial bare;
    bare.fromSetup = false;
    // The install line follows the heading directly, so memory, disk, screen and adapters leave no
    // empty lines when they are unknown.
    EXPECT_NE(SupportReportTextOf(facts, bare).find(L"== El equipo ==\nSin el instalador: descomprimido de su ZIP o copiado.\n"),
              std::wstring::npos);
}

}  // namespace
}  // namespace velmora
