// Which run log is whose: the last run's and the previous run's, by their write times. A file of
// its own: only the settings windows ask, and Velmora.exe carries none of it.
#include <array>
#include <optional>

#include "engine/run_log_rotation.h"
#include "host/folder_path.h"

namespace velmora {

namespace {

// The newest of the names from `first` on but `skipped`; a later name only when strictly newer.
[[nodiscard]] std::optional<std::size_t> NewestRunLog(const RunLogWriteTimes& writeTimes, std::size_t first,
                                                      std::optional<std::size_t> skipped) {
    std::optional<std::size_t> newest;
    for (std::size_t i = first; i < writeTimes.size(); ++i) {
        if (i != skipped && writeTimes[i] && (!newest || *writeTimes[i] > *writeTimes[*newest])) {
            newest = i;
        }
    }
    return newest;
}

constexpr std::size_t kUsualLogIndex = 1;

}  // namespace

std::size_t LastRunLogIndex(const RunLogWriteTimes& writeTimes) {
    return NewestRunLog(writeTimes, kUsualLogIndex, std::nullopt).value_or(kUsualLogIndex);
}

std::optional<std::size_t> PreviousRunLogIndex(const RunLogWriteTimes& writeTimes, std::size_t lastIndex) {
    return NewestRunLog(writeTimes, 0, lastIndex);
}

std::optional<RunLogFile> PreviousRunLog(HostServices& host, const std::wstring& executableDirectory,
                                         const std::wstring& lastRunLog) {
    std::array<std::optional<FileStamp>, kRunLogNames.size()> stamps;
    RunLogWriteTimes writeTimes;
    std::optional<std::size_t> lastIndex;
    for (std::size_t i = 0; i < kRunLogNames.size(); ++i) {
        const auto path = JoinPath(executableDirectory, kRunLogNames[i]);
        if (path == lastRunLog) {
            lastIndex = i;
        }
        stamps[i] = host.StampOf(path);
        if (stamps[i]) {
            writeTimes[i] = stamps[i]->writeTime;
        }
    }
    const auto previous = NewestRunLog(writeTimes, 0, lastIndex);
    if (!previous) {
        return std::nullopt;
    }
    return RunLogFile{JoinPath(executableDirectory, kRunLogNames[*previous]), *stamps[*previous]};
}

}  // namespace velmora
