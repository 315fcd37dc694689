#pragma once

// The record of the last runs, beside the run logs: when each started and ended, how it was
// started, the engine's exit code and which log holds its output. Velmora.exe writes it, whole
// and at once, as a run starts and as it ends; the windows and the report read it, so that how a
// run ended is known whoever started it and whether or not a window watched it.
//
// The file (game_runs.txt, UTF-8, Windows' line ends): a comment line, then a line a run, the
// oldest first, its fields between tabs: start, end (empty while it runs, or where this program
// was ended first), "acceso directo", "ventana de ajustes" or "otro programa", the exit code
// (0x%08X; empty without an end), the log's name, and for a crash the debugger saw (crash dumps
// on) where it happened ("motor.dll+0x1a2b") and its dump's name in the crash folder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_services.h"

namespace velmora {

inline constexpr wchar_t kRunRecordName[] = L"game_runs.txt";
inline constexpr std::size_t kRunsKept = 20;
// What the settings windows set for the Velmora.exe they start, which takes it away before the
// engine starts: how else would it know a window started it.
inline constexpr wchar_t kStartedByVariable[] = L"VELMORA_STARTED_BY";
inline constexpr wchar_t kStartedBySettingsWindow[] = L"ventana de ajustes";

enum class RunStarter { Shortcut, SettingsWindow, OtherProgram };

struct RecordedRun {
    LocalTime started;
    std::optional<LocalTime> ended;
    RunStarter starter = RunStarter::OtherProgram;
    std::optional<ExitCode> code;  // with `ended`
    std::wstring log;               // the log's file name; empty where none could be written
    std::wstring fault;             // where it crashed: "motor.dll+0x1a2b"; empty where unknown
    std::wstring dump;              // its dump's file name in the crash folder; empty for none
};

// The crash folder's name in the game's folder, the most dumps it keeps, and a run's dump's name.
inline constexpr wchar_t kCrashFolderName[] = L"crash";
inline constexpr std::size_t kDumpsKept = 5;
[[nodiscard]] std::wstring CrashDumpName(const LocalTime& started);
// A dump's path relative to the game's folder: "crash\olm_engine 2027-01-03 10-42-07.dmp".
[[nodiscard]] std::wstring DumpPathInGame(std::wstring_view dump);
// "motor.dll+0x1a2b"; the address alone ("0x7ff6a1b2c3d4") where no module holds it.
[[nodiscard]] std::wstring FaultPlace(const std::wstring& module, std::uint64_t offset);

// The runs a record holds, oldest first, at most kRunsKept (the newest); a line that is not one
// the program writes is passed over. Reads outside bytes: bounds-checked, fuzzed.
[[nodiscard]] std::vector<RecordedRun> ReadRunRecord(std::string_view bytes);
[[nodiscard]] std::string RunRecordBytes(const std::vector<RecordedRun>& runs);
// The game folder's record, read through the host; none when there is none.
[[nodiscard]] std::vector<RecordedRun> ReadGameRunRecord(HostServices& host, const std::wstring& gameFolder);

// How this run was started: from a shortcut, by a settings window (which said so in the
// environment; the variable goes, so that the engine never sees it), or by another program.
[[nodiscard]] RunStarter TakeRunStarter(HostServices& host, bool fromShortcut);

// A run that has started, at the record's end (the oldest beyond kRunsKept go); and its end, on
// the last run of that start that has none. Each writes the whole record anew and moves it into
// place, so that a reader never sees half of it. A record that cannot be written changes nothing
// of the run.
void RecordRunStart(HostServices& host, const std::wstring& gameFolder, const RecordedRun& run);
// Its end may say where it crashed and name its dump; the dumps of runs older than the newest
// kDumpsKept with one are removed, as are those of runs the record no longer holds.
void RecordRunEnd(HostServices& host, const std::wstring& gameFolder, const LocalTime& started, ExitCode code,
                  const std::wstring& fault = {}, const std::wstring& dump = {});

// Where a crash happened and its dump, for a box or a report: "El fallo ocurrió en motor.dll+0x1a2b.
// Se guardó un volcado para el soporte del juego: crash\\….dmp." Empty where neither is known.
[[nodiscard]] std::wstring CrashPlaceText(const std::wstring& fault, const std::wstring& dump);

// Where the record's last run crashed and its dump (CrashPlaceText), when it ended with `code`: what
// a window adds to how the game it watched ended. Empty otherwise.
[[nodiscard]] std::wstring LastCrashPlace(const std::vector<RecordedRun>& runs, ExitCode code);

// "3/1/2027 10:42:07", as the player's words write a moment.
[[nodiscard]] std::wstring MomentText(const LocalTime& time);
// A run in one line, for the report: "3/1/2027 10:42:07 a 10:55:12, desde un acceso directo: El juego
// terminó con el código 0xC0000005: …; registro: game_last_run.log".
[[nodiscard]] std::wstring RecordedRunLine(const RecordedRun& run);
// What a window says, as it opens, of the last run when it did not end well (empty otherwise):
// "La última partida (3/1/2027 10:42:07, desde un acceso directo): El juego terminó con …".
[[nodiscard]] std::wstring LastRunText(const std::vector<RecordedRun>& runs);

}  // namespace velmora
