#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/host_services.h"

namespace velmora {

// Every name a run log has in the game's folder, in the order a tie of write times is decided:
// the previous log (the rotation put it there), the usual one, then the numbered ones, 2 to 9, each
// at its own number: enough for a run of starts that each met the same obstacle, few enough to
// look through at every start.
inline constexpr std::array<const wchar_t*, 10> kRunLogNames{
    L"game_previous_run.log", L"game_last_run.log",   L"game_last_run-2.log", L"game_last_run-3.log",
    L"game_last_run-4.log",   L"game_last_run-5.log", L"game_last_run-6.log", L"game_last_run-7.log",
    L"game_last_run-8.log",   L"game_last_run-9.log"};
inline constexpr const wchar_t* kPreviousRunLogName = kRunLogNames[0];
inline constexpr const wchar_t* kRunLogName = kRunLogNames[1];
inline constexpr int kFirstFallbackNumber = 2;
inline constexpr int kLastFallbackNumber = 9;

// "game_last_run-<number>.log" in the folder: where a run writes when the last log's own name
// cannot be written.
[[nodiscard]] std::wstring FallbackRunLogPath(const std::wstring& directory, int number);

// How one engine start kept a file under another name: moved there, or, where another program
// holds it open and so it cannot be moved, copied there.
enum class KeptAs { Nothing, Moved, Copied };

// The run logs as one engine start left them, so that a start that fails can put them back.
struct RunLogRotation {
    std::wstring last;
    std::wstring previous;
    std::wstring setAside;                  // where the previous run waits; a name no other log holds
    KeptAs lastKept = KeptAs::Nothing;      // the last run's log is now the previous one
    KeptAs previousKept = KeptAs::Nothing;  // the previous run's log waits under the set-aside name
    bool previousReplaced = false;          // the previous log's name no longer holds the previous run
    bool lastWasEmpty = false;              // an empty last log is replaced, never kept
    bool newLogAllowed = true;              // false: creating the new log would empty one nobody kept
};

// Before the engine starts: the last run's log becomes the previous one, and the previous one
// waits under a set-aside name until the engine has started. A last log that is empty (an engine
// that died before writing, a start cut short) pushes nothing out, so "the previous run" stays the
// last one that wrote something. A copy goes to a temporary name first and takes a log's name only
// whole. A last log that cannot be kept (an engine still writing it, a full disk) leaves
// everything as it was, and no new log may be created over it.
[[nodiscard]] RunLogRotation RotateRunLogs(HostServices& host, const std::wstring& executableDirectory);

// The engine has started: the run before the previous one is history.
void FinishRotation(HostServices& host, const RunLogRotation& rotation);

// The new log was not made, or no engine ran: no run's log may be lost, emptied or left under
// two names. Each goes back under its own name where that name is free, and otherwise stays where
// it is (the previous one under its set-aside name, which no later start takes). Nothing is ever
// moved over a log. Returns the rotation as it now stands: nothing left to finish or undo.
RunLogRotation UndoRotation(HostServices& host, const RunLogRotation& rotation, bool logCreated);

// Where this run writes when the last log's own name cannot be written (a program holds it
// without sharing writing): the first free name beside it, "game_last_run-2.log" to
// "game_last_run-9.log"; when every one holds an earlier run, the oldest of them that can be
// written, so that a run in a writable folder always has a log. None when no file can be made.
struct FallbackRunLog {
    UniqueHostHandle handle;
    std::wstring path;
};
[[nodiscard]] std::optional<FallbackRunLog> CreateFallbackRunLog(HostServices& host,
                                                                 const std::wstring& executableDirectory);

// Of the run logs' write times, in kRunLogNames' order (none for a name not there): the last run's
// log, the usual one or the newest numbered one (its index, the usual log's when none is there),
// and the run before it, the newest of the others; none when there is no other.
using RunLogWriteTimes = std::array<std::optional<std::uint64_t>, kRunLogNames.size()>;
[[nodiscard]] std::size_t LastRunLogIndex(const RunLogWriteTimes& writeTimes);
[[nodiscard]] std::optional<std::size_t> PreviousRunLogIndex(const RunLogWriteTimes& writeTimes, std::size_t lastIndex);

// A run log on the disk and its stamp.
struct RunLogFile {
    std::wstring path;
    FileStamp stamp;
};

// The log of the run before the last one, whichever name it has: the newest run log (the
// previous log, the usual one, a numbered one) but `lastRunLog`, the last run's own. None when
// there is no other.
[[nodiscard]] std::optional<RunLogFile> PreviousRunLog(HostServices& host, const std::wstring& executableDirectory,
                                                       const std::wstring& lastRunLog);

// This run writes the usual log again: the numbered logs of runs before the previous one are
// history and go, so that they stay few. The previous run's own, if it is one, stays.
void RemoveFallbacksBeforePreviousRun(HostServices& host, const std::wstring& executableDirectory);

}  // namespace velmora
