#include "engine/run_log_rotation.h"

#include "host/folder_path.h"

namespace velmora {
namespace {

constexpr wchar_t kRunLogName[] = L"game_last_run.log";
constexpr wchar_t kPreviousRunLogName[] = L"game_previous_run.log";
// Where the log of the run before the previous one waits while the engine is being started.
constexpr wchar_t kSetAsideLogName[] = L"game_previous_run.log.tmp";

// A reader that shares reading and writing but not deleting (the C runtime's fopen, many log
// viewers) stops a move but not a copy, so the copy keeps the file where the move could not.
KeptAs KeepUnder(HostServices& host, const std::wstring& from, const std::wstring& to) {
    if (host.MoveFileReplacing(from, to)) {
        return KeptAs::Moved;
    }
    if (host.CopyFileReplacing(from, to)) {
        return KeptAs::Copied;
    }
    return KeptAs::Nothing;
}

}  // namespace

RunLogRotation RotateRunLogs(HostServices& host, const std::wstring& executableDirectory) {
    RunLogRotation rotation{JoinPath(executableDirectory, kRunLogName),
                            JoinPath(executableDirectory, kPreviousRunLogName),
                            JoinPath(executableDirectory, kSetAsideLogName)};
    const auto lastSize = host.FileSize(rotation.last);
    if (!lastSize) {
        return rotation;  // no last log: nothing to keep
    }
    if (*lastSize == 0) {
        rotation.lastWasEmpty = true;
        return rotation;
    }
    rotation.previousKept = KeepUnder(host, rotation.previous, rotation.setAside);
    rotation.lastKept = KeepUnder(host, rotation.last, rotation.previous);
    if (rotation.lastKept != KeptAs::Nothing) {
        return rotation;
    }
    // The last log is still being written (a running engine shares only reading): it stays, and
    // so does the previous one.
    rotation.newLogAllowed = false;
    if (rotation.previousKept == KeptAs::Moved) {
        static_cast<void>(host.MoveFileIfFree(rotation.setAside, rotation.previous));
    } else if (rotation.previousKept == KeptAs::Copied) {
        static_cast<void>(host.RemoveFile(rotation.setAside));  // only a copy: the log itself never moved
    }
    // Whatever could not go back stays under the set-aside name, and nothing deletes it.
    rotation.previousKept = KeptAs::Nothing;
    return rotation;
}

void FinishRotation(HostServices& host, const RunLogRotation& rotation) {
    if (rotation.previousKept != KeptAs::Nothing) {
        static_cast<void>(host.RemoveFile(rotation.setAside));
    }
}

void UndoRotation(HostServices& host, const RunLogRotation& rotation, bool logCreated) {
    // The new log is this start's own and empty. An empty last log it replaced stays, as it was.
    bool lastNameFree = true;
    if (logCreated && !rotation.lastWasEmpty) {
        lastNameFree = host.RemoveFile(rotation.last);
    }
    bool previousNameFree = false;
    if (rotation.lastKept == KeptAs::Moved || (rotation.lastKept == KeptAs::Copied && logCreated)) {
        previousNameFree = lastNameFree && host.MoveFileIfFree(rotation.previous, rotation.last);
    } else if (rotation.lastKept == KeptAs::Copied) {
        // The last log was copied and then never emptied: the previous one holds only its copy.
        previousNameFree = host.RemoveFile(rotation.previous);
    }
    if (rotation.previousKept != KeptAs::Nothing && previousNameFree) {
        static_cast<void>(host.MoveFileIfFree(rotation.setAside, rotation.previous));
    }
}

}  // namespace velmora
