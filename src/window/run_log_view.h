#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/decimal_text.h"
#include "host/host_services.h"
#include "host/utf8_text.h"
#include "window/window_words.h"

namespace velmora {

// An engine can write a long log; its end is what a player looks for.
inline constexpr std::size_t kLogTailBytes = 256 * 1024;

// The text of a log's tail: a note first when the file is longer, and each line end one "\n".
[[nodiscard]] std::wstring LogTailText(const FileTail& tail);
// The same for a run log, which the engine writes as its C runtime does: UTF-8 where the bytes are
// UTF-8, and otherwise in the system's ANSI code page (an engine's "café" in Windows-1252).
[[nodiscard]] std::wstring RunLogTailText(HostServices& host, const FileTail& tail);
// The same in two steps, for a window that decodes the bytes itself: the bytes of the tail that
// are text (a cut may land inside a character, whose leftover continuation bytes go), and the
// text shown from them once decoded. Here, so that each program's own use of them is inlined.
[[nodiscard]] inline std::string_view LogTailBytes(const FileTail& tail) {
    std::string_view bytes = tail.bytes;
    if (bytes.size() < tail.size) {
        while (!bytes.empty() && (static_cast<unsigned char>(bytes.front()) & 0xC0U) == 0x80U) {
            bytes.remove_prefix(1);
        }
    }
    return bytes;
}

[[nodiscard]] inline std::wstring LogTailShown(std::wstring_view decoded, bool cut) {
    std::wstring text = cut ? std::wstring(words::kLogCutText) + L"\n" : std::wstring();
    text.reserve(text.size() + decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == L'\r' && i + 1 < decoded.size() && decoded[i + 1] == L'\n') {
            continue;
        }
        text.push_back(decoded[i]);
    }
    return text;
}

// "15/12/2026 18:04:09": how a player reads dates here, to the second, so two runs in one minute
// are told apart.
[[nodiscard]] inline std::wstring RunLogTimeText(const LocalTime& time) {
    const auto twoDigits = [](unsigned number) {
        return number < 10 ? L"0" + DecimalText(number) : DecimalText(number);
    };
    return twoDigits(time.day) + L"/" + twoDigits(time.month) + L"/" + DecimalText(time.year) + L" " +
           twoDigits(time.hour) + L":" + twoDigits(time.minute) + L":" + twoDigits(time.second);
}

// The log area's title: which run's log, and when it was written.
[[nodiscard]] inline std::wstring RunLogTitle(bool previous, const std::optional<LocalTime>& written) {
    const std::wstring name = previous ? words::kPreviousLogNameText : words::kLastLogNameText;
    return written ? name + L" (" + RunLogTimeText(*written) + L"):" : name + L":";
}

// What the log area shows: the tail's text without its last line end, or what stands for it.
[[nodiscard]] inline std::wstring RunLogShownText(bool previous, bool fileExists, std::wstring tailText) {
    if (tailText.empty()) {
        return previous ? words::kNoPreviousLogText : (fileExists ? words::kEmptyLogText : words::kNoLogText);
    }
    if (tailText.back() == L'\n') {
        // The log's last line break would show as one more, empty line at the bottom.
        tailText.pop_back();
    }
    return tailText;
}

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
