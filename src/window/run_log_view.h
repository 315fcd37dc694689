#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_services.h"
#include "host/utf8_text.h"

namespace velmora {

// An engine can write a long log; its end is what a player looks for.
inline constexpr std::size_t kLogTailBytes = 256 * 1024;

// The text of a log's tail: a note first when the file is longer, and each line end one "\n".
[[nodiscard]] std::wstring LogTailText(const FileTail& tail);

// Which file is the last run's log, game_last_run.log or the newest of the names the program
// writes when that one cannot be written, and its stamp: a run that wrote a log changes this.
struct RunLogState {
    std::wstring path;
    std::optional<FileStamp> stamp;
    [[nodiscard]] bool operator==(const RunLogState&) const = default;
};
[[nodiscard]] RunLogState LastRunState(HostServices& host, const std::wstring& folder);

// What the log area shows: its title, its text (lines ended by "\n", the last without one), the
// file it shows and whether the previous run's log (PreviousRunLog) is there to switch to.
struct RunLogView {
    std::wstring title;
    std::wstring text;
    std::wstring path;
    bool fileExists = false;
    bool hasPrevious = false;
    bool previous = false;  // the previous run's log is shown
};
[[nodiscard]] RunLogView ShowRunLog(HostServices& host, const std::wstring& folder, bool previous);

}  // namespace velmora
