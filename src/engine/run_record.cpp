/*
 * Keeps a small text record of a game's latest runs, one tab-separated line each, and removes
 * older crash dumps those lines name. A start appends a line whose end is empty; the end finds
 * that line by its start time, takes it out and appends a completed one, so both calls need the
 * same start time. Both pass the other lines on as views of the bytes just read, and the record is
 * replaced by way of a temporary file. Reading is strict: a line that does not fit is dropped and
 * the others stay. Nothing is held in memory between calls.
 */
#include "engine/run_record.h"

#include <algorithm>

#include "engine/crash_report.h"
#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "host/utf8_text.h"

namespace velmora {
namespace {

// Starts with "#" and not with a time, so RunLines drops it on reading and each write puts it back
// once.
constexpr char kHeader[] = "# Las últimas partidas, la más reciente al final: inicio, fin, cómo se inició, código de "
                           "salida y registro.\r\n";
constexpr wchar_t kTemporaryName[] = L".game_runs.tmp";
// A record is a few kilobytes; anything much larger is not one this program wrote.
constexpr std::size_t kLargestRecord = 64 * 1024;
// Counted in UTF-8 bytes, before decoding. ReadLine holds the fault and the dump's name to it as
// well.
constexpr std::size_t kLongestLogName = 260;

// These texts are stored in records already on players' disks: changing one makes ReadLine refuse
// the older lines that carry it. LineOf takes its text from here, so a starter that gets recorded
// needs a row.
constexpr struct {
    RunStarter starter;
    const char* field;
} kStarters[] = {
    {RunStarter::Shortcut, "acceso directo"},
    {RunStarter::SettingsWindow, "ventana de ajustes"},
    {RunStarter::OtherProgram, "otro programa"},
};

// ReadTime takes this back only at 19 characters, so the year must have four digits. RecordRunEnd
// compares this text itself to find a run's line.
std::string TimeField(const LocalTime& time) {
    return Utf8Of(DecimalText(time.year) + L"-" + TwoDigitText(time.month) + L"-" + TwoDigitText(time.day) + L" " +
                  TwoDigitText(time.hour) + L":" + TwoDigitText(time.minute) + L":" + TwoDigitText(time.second));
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
    // Each part is checked alone, not against the calendar: "2027-02-31" passes. Second 60 is
    // accepted, which leaves room for a leap second.
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
               minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 || *day < 1 ||
        *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    return LocalTime{*year, *month, *day, *hour, *minute, *second};
}

std::string CodeField(ExitCode code) {
    return Utf8Of(HexCode(code));
}

// "0x" and exactly eight digits, capitals only: "0xC0000005" is read, "0xc0000005" is not. Each
// digit moves the earlier ones up four bits, so the end of "0x0000001F" goes 1, then 1 * 16 + 15 =
// 31.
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

// The fields in order: start, end, starter, code, log, fault, dump; the last two may be absent.
// Splitting stops at the eighth field, which is enough to tell that a line has too many.
std::optional<RecordedRun> ReadLine(std::string_view line) {
    std::vector<std::string_view> fields;
    while (fields.size() < 8) {
        const auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            break;
        }
        line.remove_prefix(tab + 1);
    }
    if (fields.size() < 5 || fields.size() > 7) {
        return std::nullopt;
    }
    // A five-field line gets an empty fault and dump here, so that fields 5 and 6 can be read
    // below.
    fields.resize(7);
    RecordedRun run;
    const auto started = ReadTime(fields[0]);
    const auto* starter = std::find_if(std::begin(kStarters), std::end(kStarters),
                                       [&](const auto& known) { return fields[2] == known.field; });
    // The log must be a bare file name: a separator or a colon would make it a path to somewhere
    // else.
    if (!started || starter == std::end(kStarters) || fields[4].size() > kLongestLogName ||
        fields[4].find_first_of("\\/:") != std::string_view::npos) {
        return std::nullopt;
    }
    run.started = *started;
    run.starter = starter->starter;
    run.log = DecodeUtf8Lossy(fields[4]);
    if (fields[5].size() > kLongestLogName || fields[6].size() > kLongestLogName ||
        fields[6].find_first_of("\\/:") != std::string_view::npos) {
        return std::nullopt;
    }
    run.fault = DecodeUtf8Lossy(fields[5]);
    run.dump = DecodeUtf8Lossy(fields[6]);
    // End and code go together: a run with an end needs a readable code, and one without an end
    // must have none.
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

// The runs' lines of a record as this program wrote them (each starting with a time), without the
// comment and anything else; the writers below work on these, never on the whole parse: a start
// does not pay for it.
std::vector<std::string_view> RunLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        // The last line may lack its newline: find then gives npos, and the two min calls keep to
        // what is left.
        const auto end = std::min(bytes.find('\n'), bytes.size());
        auto line = bytes.substr(0, end);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (ReadTime(line.substr(0, line.find('\t')))) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The field `index` of a line (empty past its last).
std::string_view Field(std::string_view line, std::size_t index) {
    for (; index > 0; --index) {
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos) {
            return {};
        }
        line.remove_prefix(tab + 1);
    }
    return line.substr(0, line.find('\t'));
}

// `last` is the line to add, or empty for none; it takes one of the kRunsKept places, and the
// oldest lines give way. The bytes behind `lines` must still be alive here.
void WriteRecord(HostServices& host, const std::wstring& gameFolder, const std::vector<std::string_view>& lines,
                 std::string_view last) {
    std::string bytes = kHeader;
    const auto kept = kRunsKept - (last.empty() ? 0 : 1);
    for (std::size_t i = lines.size() > kept ? lines.size() - kept : 0; i < lines.size(); ++i) {
        bytes.append(lines[i]).append("\r\n");
    }
    if (!last.empty()) {
        bytes.append(last).append("\r\n");
    }
    const auto temporary = JoinPath(gameFolder, kTemporaryName);
    // One left by a run that was ended while it wrote.
    static_cast<void>(host.RemoveFile(temporary));
    if (!host.WriteNewFile(temporary, bytes)) {
        return;
    }
    // The old record stays in place until the new one is fully written, so a failed write loses
    // only this change.
    if (!host.ReplaceFileWith(temporary, JoinPath(gameFolder, kRunRecordName))) {
        static_cast<void>(host.RemoveFile(temporary));
    }
}

std::string LineOf(const RecordedRun& run) {
    const auto* starter = std::find_if(std::begin(kStarters), std::end(kStarters),
                                       [&](const auto& known) { return known.starter == run.starter; });
    std::string line = TimeField(run.started) + "\t" + (run.ended ? TimeField(*run.ended) : std::string()) + "\t" +
                       starter->field + "\t" + (run.ended && run.code ? CodeField(*run.code) : std::string()) +
                       "\t" + Utf8Of(run.log);
    // Written as a pair even when one is empty, so the dump is always the seventh field and ends
    // the line; RecordRunEnd relies on that to cut it off.
    if (!run.fault.empty() || !run.dump.empty()) {
        line += "\t" + Utf8Of(run.fault) + "\t" + Utf8Of(run.dump);
    }
    return line;
}

// A record that cannot be read counts as empty, so the next write begins a new one.
std::string ReadRecordBytes(HostServices& host, const std::wstring& gameFolder) {
    return host.ReadFileRange(JoinPath(gameFolder, kRunRecordName), 0, kLargestRecord).value_or(std::string());
}

}  // namespace

std::vector<RecordedRun> ReadRunRecord(std::string_view bytes) {
    std::vector<RecordedRun> runs;
    for (const auto line : RunLines(bytes)) {
        if (auto run = ReadLine(line)) {
            runs.push_back(std::move(*run));
        }
    }
    // Cut after parsing, so that refused lines do not use up places of good ones.
    if (runs.size() > kRunsKept) {
        runs.erase(runs.begin(), runs.end() - static_cast<std::ptrdiff_t>(kRunsKept));
    }
    return runs;
}

std::string RunRecordBytes(const std::vector<RecordedRun>& runs) {
    std::string bytes = kHeader;
    for (std::size_t i = runs.size() > kRunsKept ? runs.size() - kRunsKept : 0; i < runs.size(); ++i) {
        bytes += LineOf(runs[i]) + "\r\n";
    }
    return bytes;
}

std::vector<RecordedRun> ReadGameRunRecord(HostServices& host, const std::wstring& gameFolder) {
    const auto bytes = host.ReadFileRange(JoinPath(gameFolder, kRunRecordName), 0, kLargestRecord);
    return bytes ? ReadRunRecord(*bytes) : std::vector<RecordedRun>{};
}

// The variable is cleared once read, even when the shortcut decides the answer, so that it does
// not speak for a later start too.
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

// `run` should carry no end yet: RecordRunEnd looks for a line whose end is empty.
void RecordRunStart(HostServices& host, const std::wstring& gameFolder, const RecordedRun& run) {
    const auto bytes = ReadRecordBytes(host, gameFolder);
    WriteRecord(host, gameFolder, RunLines(bytes), LineOf(run));
}

void RecordRunEnd(HostServices& host, const std::wstring& gameFolder, const LocalTime& started, ExitCode code,
                  const std::wstring& fault, const std::wstring& dump) {
    const auto bytes = ReadRecordBytes(host, gameFolder);
    auto lines = RunLines(bytes);
    const auto start = TimeField(started);
    // Searched from the newest back: start times count whole seconds, so two runs could share one.
    auto line = std::find_if(lines.rbegin(), lines.rend(), [&](std::string_view one) {
        return Field(one, 0) == start && Field(one, 1).empty();
    });
    // Its start's line is gone where the record was removed meanwhile: the end is told whole.
    RecordedRun ended{started, host.LocalNow(), RunStarter::OtherProgram, code, {}, fault, dump};
    if (line != lines.rend()) {
        const auto starter = Field(*line, 2);
        for (const auto& known : kStarters) {
            if (starter == known.field) {
                ended.starter = known.starter;
            }
        }
        ended.log = DecodeUtf8Lossy(Field(*line, 4));
        // A reverse iterator's base is one element past the one it stands for; stepping on first
        // makes base() the found line itself.
        lines.erase(std::next(line).base());
    }
    // The newest dumps stay, and only those the record names: nothing else of the folder is read.
    // A line whose dump goes keeps the rest of what it says.
    const auto crashFolder = JoinPath(gameFolder, kCrashFolderName);
    // This run's own dump, if any, takes the first of the kDumpsKept places.
    std::size_t kept = dump.empty() ? 0 : 1;
    std::vector<std::string> shortened;
    // `lines` will hold views into these strings. Growing the vector would move them and leave
    // short ones' views dangling, so room for one per line is made beforehand.
    shortened.reserve(lines.size());
    const auto first = lines.size() + 1 > kRunsKept ? lines.size() + 1 - kRunsKept : 0;
    for (std::size_t i = lines.size(); i-- > 0;) {
        const auto named = Field(lines[i], 6);
        if (named.empty() || named.find_first_of("\\/:") != std::string_view::npos) {
            continue;
        }
        // A dump goes when its line is about to drop out, or when enough newer ones are counted
        // already. Lines dropping out do not raise the count, as the first test ends the
        // condition.
        if (i < first || ++kept > kDumpsKept) {
            static_cast<void>(host.RemoveFile(JoinPath(crashFolder, DecodeUtf8Lossy(named))));
            // The tab before the name stays, so the line still has seven fields and ReadLine
            // accepts it with an empty dump.
            shortened.emplace_back(lines[i].substr(0, lines[i].size() - named.size()));
            lines[i] = shortened.back();
        }
    }
    WriteRecord(host, gameFolder, lines, LineOf(ended));
}

std::wstring DumpPathInGame(std::wstring_view dump) {
    return JoinPath(kCrashFolderName, dump);
}

// Hyphens in the time, because Windows allows no colon in a file name and ReadLine refuses one in
// a dump's.
std::wstring CrashDumpName(const LocalTime& started) {
    return L"olm_engine " + DecimalText(started.year) + L"-" + TwoDigitText(started.month) + L"-" +
           TwoDigitText(started.day) + L" " + TwoDigitText(started.hour) + L"-" + TwoDigitText(started.minute) + L"-" +
           TwoDigitText(started.second) + L".dmp";
}

std::wstring FaultPlace(const std::wstring& module, std::uint64_t offset) {
    constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    // The lowest digit comes first and each later one goes in front: 0x2f gives "f", then "2f".
    // The body runs once even for offset 0, which gives "0x0" and not a bare "0x".
    do {
        hex.insert(hex.begin(), kDigits[offset & 0xF]);
        offset >>= 4;
    } while (offset != 0);
    return module.empty() ? L"0x" + hex : module + L"+0x" + hex;
}

}  // namespace velmora
