#include "window/run_log_view.h"

#include <array>
#include <cstdint>

#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "window/window_words.h"

namespace velmora {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Where a run's log goes when game_last_run.log cannot be written: the first free of these.
constexpr std::array<const wchar_t*, 8> kFallbackLogNames{
    L"game_last_run-2.log", L"game_last_run-3.log", L"game_last_run-4.log", L"game_last_run-5.log",
    L"game_last_run-6.log", L"game_last_run-7.log", L"game_last_run-8.log", L"game_last_run-9.log"};

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

// The character starting at `at`, and how many bytes it takes; a length of 0 for invalid UTF-8
// (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF, or cut short).
std::pair<char32_t, std::size_t> NextCharacter(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80U) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2, value = lead & 0x1FU, lowest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3, value = lead & 0x0FU, lowest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4, value = lead & 0x07U, lowest = 0x10000;
    } else {
        return {0, 0};
    }
    if (at + length > bytes.size()) {
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        if (!IsContinuation(byte)) {
            return {0, 0};
        }
        value = (value << 6) | (byte & 0x3FU);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {0, 0};
    }
    return {value, length};
}

void AppendCharacter(std::wstring& text, char32_t character) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (character >= 0x10000) {
            character -= 0x10000;
            text.push_back(static_cast<wchar_t>(0xD800 + (character >> 10)));
            text.push_back(static_cast<wchar_t>(0xDC00 + (character & 0x3FF)));
            return;
        }
    }
    text.push_back(static_cast<wchar_t>(character));
}

}  // namespace

std::wstring DecodeUtf8Lossy(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto [character, length] = NextCharacter(bytes, at);
        if (length == 0) {
            text.push_back(kReplacement);
            ++at;
            continue;
        }
        AppendCharacter(text, character);
        at += length;
    }
    return text;
}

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
