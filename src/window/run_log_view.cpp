#include "window/run_log_view.h"

#include <array>
#include <cstdint>

#include "engine/run_log_rotation.h"
#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "window/window_words.h"

namespace velmora {
namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

}  // namespace

std::wstring LogTailText(const FileTail& tail) {
    std::string_view bytes = tail.bytes;
    const bool cut = bytes.size() < tail.size;
    if (cut) {
        // A cut may land inside a character: its leftover continuation bytes are dropped.
        while (!bytes.empty() && IsContinuation(static_cast<unsigned char>(bytes.front()))) {
            bytes.remove_prefix(1);
        }
    }
    const std::wstring decoded = DecodeUtf8Lossy(bytes);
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

RunLogState LastRunState(HostServices& host, const std::wstring& folder) {
    RunLogState newest{JoinPath(folder, kRunLogName), std::nullopt};
    newest.stamp = host.StampOf(newest.path);
    for (int number = kFirstFallbackNumber; number <= kLastFallbackNumber; ++number) {
        auto path = FallbackRunLogPath(folder, number);
        auto stamp = host.StampOf(path);
        if (stamp && (!newest.stamp || stamp->writeTime > newest.stamp->writeTime)) {
            newest = RunLogState{std::move(path), stamp};
        }
    }
    return newest;
}

namespace {

std::wstring TwoDigits(unsigned number) {
    return number < 10 ? L"0" + DecimalText(number) : DecimalText(number);
}

// "15/12/2026 18:04:09": how a player reads dates here, to the second, so two runs in one minute
// are told apart.
std::wstring TimeText(const LocalTime& time) {
    return TwoDigits(time.day) + L"/" + TwoDigits(time.month) + L"/" + DecimalText(time.year) + L" " +
           TwoDigits(time.hour) + L":" + TwoDigits(time.minute) + L":" + TwoDigits(time.second);
}

}  // namespace

RunLogView ShowRunLog(HostServices& host, const std::wstring& folder, bool previous) {
    RunLogView view;
    const std::wstring lastPath = LastRunState(host, folder).path;
    // The run before the last, whichever name it has: after runs beside a held log, the newest of them.
    const auto previousLog = PreviousRunLog(host, folder, lastPath);
    view.hasPrevious = previousLog.has_value();
    view.previous = previous && view.hasPrevious;
    view.path = view.previous ? previousLog->path : lastPath;
    const std::wstring name = view.previous ? words::kPreviousLogNameText : words::kLastLogNameText;
    const auto when = host.LocalWriteTime(view.path);
    view.title = when ? name + L" (" + TimeText(*when) + L"):" : name + L":";
    const auto tail = host.ReadFileTail(view.path, kLogTailBytes);
    view.fileExists = tail.has_value();
    view.text = tail ? LogTailText(*tail) : std::wstring();
    if (view.text.empty()) {
        view.text =
            view.previous ? words::kNoPreviousLogText : (view.fileExists ? words::kEmptyLogText : words::kNoLogText);
    } else if (view.text.back() == L'\n') {
        // The log's last line break would show as one more, empty line at the bottom.
        view.text.pop_back();
    }
    return view;
}

}  // namespace velmora
