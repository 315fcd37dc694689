#include "engine/run_log_rotation.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/decimal_text.h"
#include "host/folder_path.h"

namespace velmora {
namespace {

// Where the log of the run before the previous one waits while the engine is being started:
// "game_previous_run.log.tmp", or a numbered one where an earlier start had to leave its own.
std::wstring SetAsideName(const std::wstring& directory, int number) {
    const std::wstring base = JoinPath(directory, kPreviousRunLogName);
    return number == 1 ? base + L".tmp" : base + L"." + DecimalText(static_cast<std::uint64_t>(number)) + L".tmp";
}

std::optional<std::wstring> FreeSetAsideName(HostServices& host, const std::wstring& directory) {
    for (int number = 1; number <= kLastFallbackNumber; ++number) {
        auto name = SetAsideName(directory, number);
        if (!host.PathExists(name)) {
            return name;
        }
    }
    return std::nullopt;
}

// A copy that may stop half way (a full disk) is made under this name and takes the log's name
// only whole.
std::wstring PartName(const std::wstring& path) {
    return path + L".part";
}

bool Exists(HostServices& host, const std::wstring& path) {
    return host.FileSize(path).has_value();
}

// The previous run's log, to the set-aside name (which nothing holds). A reader that shares
// reading and writing but not deleting (the C runtime's fopen, many log viewers) stops a move
// but not a copy.
KeptAs SetPreviousAside(HostServices& host, const RunLogRotation& rotation) {
    if (host.MoveFileIfFree(rotation.previous, rotation.setAside)) {
        return KeptAs::Moved;
    }
    if (host.CopyFileReplacing(rotation.previous, rotation.setAside)) {
        return KeptAs::Copied;
    }
    static_cast<void>(host.RemoveFile(rotation.setAside));  // whatever part of it was written
    return KeptAs::Nothing;
}

// The last run's log, to the previous one's name: moved, or copied whole. Where a reader holds the
// previous log, so that nothing can be renamed over it, the whole copy is written into it; its
// own run is safe under the set-aside name by then.
KeptAs KeepLast(HostServices& host, RunLogRotation& rotation) {
    if (host.MoveFileReplacing(rotation.last, rotation.previous)) {
        rotation.previousReplaced = true;
        return KeptAs::Moved;
    }
    const auto part = PartName(rotation.previous);
    if (!host.CopyFileReplacing(rotation.last, part)) {
        static_cast<void>(host.RemoveFile(part));
        return KeptAs::Nothing;
    }
    KeptAs kept = KeptAs::Nothing;
    if (host.MoveFileReplacing(part, rotation.previous)) {
        kept = KeptAs::Copied;
        rotation.previousReplaced = true;
    } else if (rotation.previousKept != KeptAs::Nothing || !Exists(host, rotation.previous)) {
        kept = host.CopyFileReplacing(part, rotation.previous) ? KeptAs::Copied : KeptAs::Nothing;
        rotation.previousReplaced = true;  // written over, whole or not: the previous run is set aside only
    }
    static_cast<void>(host.RemoveFile(part));
    return kept;
}

// The set-aside run back under the previous log's name. Only a whole copy lets the set-aside
// name go; whatever cannot go back stays there, where no later start writes.
void PutPreviousBack(HostServices& host, const RunLogRotation& rotation) {
    if (rotation.previousKept == KeptAs::Copied && !rotation.previousReplaced) {
        static_cast<void>(host.RemoveFile(rotation.setAside));  // only a copy: the log itself never changed
        return;
    }
    if (Exists(host, rotation.previous) && !host.RemoveFile(rotation.previous)) {
        // A reader holds what is there now: the run is written back into it.
        if (host.CopyFileReplacing(rotation.setAside, rotation.previous)) {
            static_cast<void>(host.RemoveFile(rotation.setAside));
        }
        return;
    }
    static_cast<void>(host.MoveFileIfFree(rotation.setAside, rotation.previous));
}

}  // namespace

RunLogRotation RotateRunLogs(HostServices& host, const std::wstring& executableDirectory) {
    RunLogRotation rotation;
    rotation.last = JoinPath(executableDirectory, kRunLogName);
    rotation.previous = JoinPath(executableDirectory, kPreviousRunLogName);
    const auto lastSize = host.FileSize(rotation.last);
    if (!lastSize) {
        return rotation;  // no last log: nothing to keep
    }
    if (*lastSize == 0) {
        rotation.lastWasEmpty = true;
        return rotation;
    }
    if (Exists(host, rotation.previous)) {
        if (auto setAside = FreeSetAsideName(host, executableDirectory)) {
            rotation.setAside = std::move(*setAside);
            rotation.previousKept = SetPreviousAside(host, rotation);
        }
        if (rotation.previousKept == KeptAs::Nothing) {
            // The previous run has nowhere to wait: the last run cannot take its name.
            rotation.newLogAllowed = false;
            return rotation;
        }
    }
    rotation.lastKept = KeepLast(host, rotation);
    if (rotation.lastKept != KeptAs::Nothing) {
        return rotation;
    }
    // The last log is still being written (a running engine shares only reading), or could not be
    // copied whole: it stays, and so does the previous one.
    rotation.newLogAllowed = false;
    if (rotation.previousKept != KeptAs::Nothing) {
        PutPreviousBack(host, rotation);
    }
    rotation.previousKept = KeptAs::Nothing;
    rotation.previousReplaced = false;
    return rotation;
}

void FinishRotation(HostServices& host, const RunLogRotation& rotation) {
    if (rotation.previousKept != KeptAs::Nothing) {
        static_cast<void>(host.RemoveFile(rotation.setAside));
    }
}

RunLogRotation UndoRotation(HostServices& host, const RunLogRotation& rotation, bool logCreated) {
    RunLogRotation settled = rotation;
    settled.lastKept = KeptAs::Nothing;
    settled.previousKept = KeptAs::Nothing;
    settled.previousReplaced = false;
    // The new log is this start's own and empty. An empty last log it replaced stays, as it was.
    bool lastNameFree = true;
    if (logCreated && !rotation.lastWasEmpty) {
        lastNameFree = host.RemoveFile(rotation.last);
    }
    // The last run back under its own name. A copy whose original was never emptied is only a copy.
    bool lastRunBack = true;
    if (rotation.lastKept == KeptAs::Moved || (rotation.lastKept == KeptAs::Copied && logCreated)) {
        lastRunBack = lastNameFree && host.MoveFileIfFree(rotation.previous, rotation.last);
    }
    if (!lastRunBack) {
        return settled;  // the previous log's name still holds the last run: the set-aside one stays
    }
    if (rotation.previousKept != KeptAs::Nothing) {
        PutPreviousBack(host, rotation);
    } else if (rotation.lastKept == KeptAs::Copied && !logCreated) {
        static_cast<void>(host.RemoveFile(rotation.previous));  // there was none before: the copy goes
    }
    return settled;
}

std::wstring FallbackRunLogPath(const std::wstring& directory, int number) {
    return JoinPath(directory, kRunLogNames[static_cast<std::size_t>(number)]);
}

namespace {

// The numbered logs there are, oldest first.
std::vector<RunLogFile> FallbacksOldestFirst(HostServices& host, const std::wstring& executableDirectory) {
    std::vector<RunLogFile> fallbacks;
    for (int number = kFirstFallbackNumber; number <= kLastFallbackNumber; ++number) {
        auto path = FallbackRunLogPath(executableDirectory, number);
        if (const auto stamp = host.StampOf(path)) {
            fallbacks.push_back({std::move(path), *stamp});
        }
    }
    // Of two written at once, the lower number first, as they were made in that order.
    std::sort(fallbacks.begin(), fallbacks.end(), [](const RunLogFile& a, const RunLogFile& b) {
        return a.stamp.writeTime != b.stamp.writeTime ? a.stamp.writeTime < b.stamp.writeTime : a.path < b.path;
    });
    return fallbacks;
}

}  // namespace

std::optional<FallbackRunLog> CreateFallbackRunLog(HostServices& host, const std::wstring& executableDirectory) {
    for (int number = kFirstFallbackNumber; number <= kLastFallbackNumber; ++number) {
        auto path = FallbackRunLogPath(executableDirectory, number);
        if (auto handle = host.CreateRunLogIfFree(path)) {
            return FallbackRunLog{std::move(handle), std::move(path)};
        }
    }
    // Every name holds an earlier run: the oldest gives way, as a run without a log tells nothing.
    for (auto& fallback : FallbacksOldestFirst(host, executableDirectory)) {
        if (auto handle = host.CreateRunLog(fallback.path)) {
            return FallbackRunLog{std::move(handle), std::move(fallback.path)};
        }
    }
    return std::nullopt;
}

void RemoveFallbacksBeforePreviousRun(HostServices& host, const std::wstring& executableDirectory) {
    const auto fallbacks = FallbacksOldestFirst(host, executableDirectory);
    if (fallbacks.empty()) {
        return;
    }
    // The previous run: the newest of the previous log and the numbered ones (the usual log is this run's).
    std::uint64_t previousRun = fallbacks.back().stamp.writeTime;
    if (const auto previousLog = host.StampOf(JoinPath(executableDirectory, kPreviousRunLogName))) {
        previousRun = std::max(previousRun, previousLog->writeTime);
    }
    for (const auto& fallback : fallbacks) {
        if (fallback.stamp.writeTime >= previousRun) {
            break;
        }
        static_cast<void>(host.RemoveFile(fallback.path));  // one a viewer holds goes another time
    }
}

}  // namespace velmora
