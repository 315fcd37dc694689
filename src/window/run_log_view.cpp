/*
 * Finds the log of the last run or of the one before it, reads its end and fills in the title,
 * text and flags the log area shows. ShowRunLog looks everything up again at each call, starting
 * with LastRunState, whose path PreviousRunLog is given.
 */
#include "window/run_log_view.h"

#include <array>
#include <cstdint>

#include "engine/run_log_rotation.h"
#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "window/window_words.h"

namespace velmora {

std::wstring LogTailText(const FileTail& tail) {
    return LogTailShown(DecodeUtf8Lossy(LogTailBytes(tail)), tail.bytes.size() < tail.size);
}

std::wstring RunLogTailText(HostServices& host, const FileTail& tail) {
    // The encoding is judged after the trim: a cut inside "é" leaves a lone continuation byte in
    // front, which would make a UTF-8 log fail the test.
    const auto bytes = LogTailBytes(tail);
    const auto cut = tail.bytes.size() < tail.size;
    return LogTailShown(IsUtf8(bytes) ? DecodeUtf8Lossy(bytes) : host.SystemCodePageText(bytes), cut);
}

RunLogState LastRunState(HostServices& host, const std::wstring& folder) {
    // The previous log is never the last run's: it is not asked.
    std::array<std::optional<FileStamp>, kRunLogNames.size()> stamps;
    RunLogWriteTimes writeTimes;
    for (std::size_t i = 1; i < kRunLogNames.size(); ++i) {
        stamps[i] = host.StampOf(JoinPath(folder, kRunLogNames[i]));
        if (stamps[i]) {
            writeTimes[i] = stamps[i]->writeTime;
        }
    }
    // A path comes back even when no log was found; its stamp is then empty.
    const auto last = LastRunLogIndex(writeTimes);
    return RunLogState{JoinPath(folder, kRunLogNames[last]), stamps[last]};
}

RunLogView ShowRunLog(HostServices& host, const std::wstring& folder, bool previous) {
    RunLogView view;
    const std::wstring lastPath = LastRunState(host, folder).path;
    // The run before the last, whichever name it has: after runs beside a held log, the newest of them.
    const auto previousLog = PreviousRunLog(host, folder, lastPath);
    view.hasPrevious = previousLog.has_value();
    // Asking for a previous log that is not there falls back to the last one, and this flag tells
    // which was shown.
    view.previous = previous && view.hasPrevious;
    view.path = view.previous ? previousLog->path : lastPath;
    view.title = RunLogTitle(view.previous, host.LocalWriteTime(view.path));
    const auto tail = host.ReadFileTail(view.path, kLogTailBytes);
    view.fileExists = tail.has_value();
    view.text = RunLogShownText(view.previous, view.fileExists, tail ? RunLogTailText(host, *tail) : std::wstring());
    return view;
}

}  // namespace velmora
