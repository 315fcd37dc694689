#include "engine/run_record.h"

#include <algorithm>

#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "host/utf8_text.h"

namespace velmora {
namespace {

constexpr char kHeader[] = "# Las últimas partidas, la más reciente al final: inicio, fin, cómo se inició, código de "
                           "salida y registro.\r\n";
constexpr wchar_t kTemporaryName[] = L".game_runs.tmp";
// A record is a few kilobytes; anything much larger is not one this program wrote.
constexpr std::size_t kLargestRecord = 64 * 1024;
constexpr std::size_t kLongestLogName = 260;

constexpr struct {
    RunStarter starter;
    const char* field;
} kStarters[] = {
    {RunStarter::Shortcut, "acceso directo"},
    {RunStarter::SettingsWindow, "ventana de ajustes"},
    {RunStarter::OtherProgram, "otro programa"},
};

std::string TwoDigits(unsigned value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string TimeField(const LocalTime& time) {
    return Utf8Of(DecimalText(time.year)) + "-" + TwoDigits(time.month) + "-" + TwoDigits(time.day) + " " +
           TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
}

// "2027-01-03 10:42:07", each part in its range.
std::optional<LocalTime> ReadTime(std::string_view field) {
    if (field.size() != 19 || field[4] != '-' || field[7] != '-' || field[10] != ' ' || field[13] != ':' ||
        field[16] != ':') {
        return std::nullopt;
    }
    const auto number = [field](std::size_t at, std::size_t count) -> std::optional<unsigned> {
        unsigned value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (field[i] < '0' || field[i] > '9') {
                return std::nullopt;
            }
            value = value * 10 + static_cast<unsigned>(field[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
               minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 || *day < 1 ||
        *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    return LocalTime{*year, *month, *day, *hour, *minute, *second};
}

std::string CodeField(ExitCode code) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += kDigits[(code >> shift) & 0xF];
    }
    return text;
}

std::optional<ExitCode> ReadCode(std::string_view field) {
    if (field.size() != 10 || !field.starts_with("0x")) {
        return std::nullopt;
    }
    ExitCode code = 0;
    for (const char c : field.substr(2)) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) {
            return std::nullopt;
        }
        code = code << 4 | static_cast<ExitCode>(digit);
    }
    return code;
}

bool SameTime(const LocalTime& a, const LocalTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

std::optional<RecordedRun> ReadLine(std::string_view line) {
    std::vector<std::string_view> fields;
    while (fields.size() < 6) {
        const auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            break;
        }
        line.remove_prefix(tab + 1);
    }
    if (fields.size() != 5) {
        return std::nullopt;
    }
    RecordedRun run;
    const auto started = ReadTime(fields[0]);
    const auto* starter = std::find_if(std::begin(kStarters), std::end(kStarters),
                                       [&](const auto& known) { return fields[2] == known.field; });
    if (!started || starter == std::end(kStarters) || fields[4].size() > kLongestLogName ||
        fields[4].find_first_of("\\/:") != std::string_view::npos) {
        return std::nullopt;
    }
    run.started = *started;
    run.starter = starter->starter;
    run.log = DecodeUtf8Lossy(fields[4]);
    if (!fields[1].empty()) {
        run.ended = ReadTime(fields[1]);
        run.code = ReadCode(fields[3]);
        if (!run.ended || !run.code) {
            return std::nullopt;
        }
    } else if (!fields[3].empty()) {
        return std::nullopt;
    }
    return run;
}

void WriteRecord(HostServices& host, const std::wstring& gameFolder, const std::vector<RecordedRun>& runs) {
    const auto temporary = JoinPath(gameFolder, kTemporaryName);
    // One left by a run that was ended while it wrote.
    static_cast<void>(host.RemoveFile(temporary));
    if (!host.WriteNewFile(temporary, RunRecordBytes(runs))) {
        return;
    }
    if (!host.ReplaceFileWith(temporary, JoinPath(gameFolder, kRunRecordName))) {
        static_cast<void>(host.RemoveFile(temporary));
    }
}

}  // namespace

std::vector<RecordedRun> ReadRunRecord(std::string_view bytes) {
    std::vector<RecordedRun> runs;
    while (!bytes.empty()) {
        const auto end = std::min(bytes.find('\n'), bytes.size());
        auto line = bytes.substr(0, end);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (auto run = ReadLine(line)) {
            runs.push_back(std::move(*run));
        }
    }
    if (runs.size() > kRunsKept) {
        runs.erase(runs.begin(), runs.end() - static_cast<std::ptrdiff_t>(kRunsKept));
    }
    return runs;
}

std::string RunRecordBytes(const std::vector<RecordedRun>& runs) {
    std::string bytes = kHeader;
    const auto first = runs.size() > kRunsKept ? runs.size() - kRunsKept : 0;
    for (std::size_t i = first; i < runs.size(); ++i) {
        const auto& run = runs[i];
        const auto* starter = std::find_if(std::begin(kStarters), std::end(kStarters),
                                           [&](const auto& known) { return known.starter == run.starter; });
        bytes += TimeField(run.started) + "\t" + (run.ended ? TimeField(*run.ended) : std::string()) + "\t" +
                 starter->field + "\t" + (run.ended && run.code ? CodeField(*run.code) : std::string()) + "\t" +
                 Utf8Of(run.log) + "\r\n";
    }
    return bytes;
}

std::vector<RecordedRun> ReadGameRunRecord(HostServices& host, const std::wstring& gameFolder) {
    const auto bytes = host.ReadFileRange(JoinPath(gameFolder, kRunRecordName), 0, kLargestRecord);
    return bytes ? ReadRunRecord(*bytes) : std::vector<RecordedRun>{};
}

RunStarter TakeRunStarter(HostServices& host, bool fromShortcut) {
    const auto said = host.ReadEnvironmentVariable(kStartedByVariable);
    if (!said.empty()) {
        host.WriteEnvironmentVariable(kStartedByVariable, std::nullopt);
    }
    if (fromShortcut) {
        return RunStarter::Shortcut;
    }
    return said == kStartedBySettingsWindow ? RunStarter::SettingsWindow : RunStarter::OtherProgram;
}

void RecordRunStart(HostServices& host, const std::wstring& gameFolder, const RecordedRun& run) {
    auto runs = ReadGameRunRecord(host, gameFolder);
    runs.push_back(run);
    WriteRecord(host, gameFolder, runs);
}

void RecordRunEnd(HostServices& host, const std::wstring& gameFolder, const LocalTime& started, ExitCode code) {
    auto runs = ReadGameRunRecord(host, gameFolder);
    const auto run = std::find_if(runs.rbegin(), runs.rend(),
                                  [&](const RecordedRun& one) { return !one.ended && SameTime(one.started, started); });
    if (run == runs.rend()) {
        // Its start's line is gone (the record was removed meanwhile): the end is told whole.
        runs.push_back({started, host.LocalNow(), RunStarter::OtherProgram, code, {}});
    } else {
        run->ended = host.LocalNow();
        run->code = code;
    }
    WriteRecord(host, gameFolder, runs);
}

}  // namespace velmora
