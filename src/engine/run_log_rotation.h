#pragma once

#include <string>

#include "host/host_services.h"

namespace velmora {

// How one engine start kept a file under another name: moved there, or, where another program
// holds it open and so it cannot be moved, copied there.
enum class KeptAs { Nothing, Moved, Copied };

// The run logs as one engine start left them, so that a start that fails can put them back.
struct RunLogRotation {
    std::wstring last;
    std::wstring previous;
    std::wstring setAside;
    KeptAs lastKept = KeptAs::Nothing;      // the last run's log is now the previous one
    KeptAs previousKept = KeptAs::Nothing;  // the previous run's log waits under the set-aside name
    bool lastWasEmpty = false;              // an empty last log is replaced, never kept
    bool newLogAllowed = true;              // false: creating the new log would empty one nobody kept
};

// Before the engine starts: the last run's log becomes the previous one, and the previous one
// waits under the set-aside name until the engine has started. A last log that is empty (an
// engine that died before writing, a start cut short) pushes nothing out, so "the previous run"
// stays the last one that wrote something. A last log that can be neither moved nor copied (an
// engine still writing it) leaves everything as it was, and no new log may be created over it.
[[nodiscard]] RunLogRotation RotateRunLogs(HostServices& host, const std::wstring& executableDirectory);

// The engine has started: the run before the previous one is history.
void FinishRotation(HostServices& host, const RunLogRotation& rotation);

// No engine ran, so no run's log may be lost or emptied: each goes back under its own name
// where that name is free, and otherwise stays where it is (the previous one under its set-aside
// name). Nothing is ever moved over a log.
void UndoRotation(HostServices& host, const RunLogRotation& rotation, bool logCreated);

}  // namespace velmora
