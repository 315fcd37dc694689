#include "window/run_log_view.h"

#include <array>
#include <cstdint>

#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "window/window_words.h"

namespace velmora {
namespace {

// Where a run's log goes when game_last_run.log cannot be written: the first free of these.
constexpr std::array<const wchar_t*, 8> kFallbackLogNames{
    L"game_last_run-2.log", L"game_last_run-3.log", L"game_last_run-4.log", L"game_last_run-5.log",
    L"game_last_run-6.log", L"game_last_run-7.log", L"game_last_run-8.log", L"game_last_run-9.log"};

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

std::wstring LastRunLogPath(HostServices& host, const std::wstring& folder) {
    std::wstring newest = JoinPath(folder, kRunLogName);
    std::optional<std::uint64_t> newestTime;
    const auto consider = [&](const std::wstring& path) {
        const auto stamp = host.StampOf(path);
        if (stamp && (!newestTime || stamp->writeTime > *newestTime)) {
            newest = path;
            newestTime = stamp->writeTime;
        }
    };
    consider(newest);
    for (const auto* name : kFallbackLogNames) {
        consider(JoinPath(folder, name));
    }
    return newest;
}

RunLogState LastRunState(HostServices& host, const std::wstring& folder) {
    RunLogState state;
    state.path = LastRunLogPath(host, folder);
    state.stamp = host.StampOf(state.path);
    return state;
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
    const std::wstring previousPath = JoinPath(folder, kPreviousRunLogName);
    view.hasPrevious = host.StampOf(previousPath).has_value();
    view.previous = previous && view.hasPrevious;
    view.path = view.previous ? previousPath : LastRunLogPath(host, folder);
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
