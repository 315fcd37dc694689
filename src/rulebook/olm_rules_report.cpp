// The rulebook's entry points for "Crear informe": what the Python window gathers, told in the words
// and order of Velmora's own window's report.
#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "engine/engine_environment.h"
#include "engine/installation_check.h"
#include "engine/run_log_rotation.h"
#include "engine/run_record.h"
#include "host/decimal_text.h"
#include "host/windows_version_text.h"
#include "rulebook/crossing.h"
#include "rulebook/crossing_lists.h"
#include "rulebook/olm_rules.h"
#include "window/support_report.h"

// Collects named parts into one handle and turns them into the report's text. The caller makes a
// handle, sends each part with olm_report_set, where SetPart sorts it into the facts or the
// material, then asks for the text and frees the handle. No part needs another to have been set
// first, and one never sent keeps its default. Sending a plain text again replaces it, while
// adapters and studio files add up to a limit. The other functions need no handle: they name the
// report, turn it into bytes, choose files to go with it and word what the player is told.
struct olm_report {
    velmora::ReportFacts facts;
    velmora::ReportMaterial material;
};

namespace {

using velmora::rulebook::BytesOf;
using velmora::rulebook::Handed;
using velmora::rulebook::TextOf;

// "<year> <month> <day> <hour> <minute> <second>"; a part that is not there stays 0.
[[nodiscard]] velmora::LocalTime TimeOf(std::string_view text) {
    // "2024 5 3" gives 2024, 5, 3 and zeros for the time. Each space moves on one part, so two in
    // a row leave a part at 0.
    unsigned parts[6] = {};
    std::size_t part = 0;
    for (const char c : text) {
        if (c == ' ') {
            // Stays on the last part once there, so extra spaces can't lead past the array.
            part += part < 5 ? 1 : 0;
        } else if (c >= '0' && c <= '9' && parts[part] < 100000) {
            // A part takes another digit only while it is below 100000, so it never exceeds 999999
            // and can't overflow.
            parts[part] = parts[part] * 10 + static_cast<unsigned>(c - '0');
        }
    }
    return {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
}

// Keeps the last shown bytes but records the length of all that was given: 10 bytes with 4 shown
// keep bytes 6 to 9 and a size of 10.
[[nodiscard]] velmora::FileTail TailOf(std::string_view bytes, std::size_t shown) {
    // The report shows a file's end, as the window's own reads it.
    return {std::string(bytes.substr(bytes.size() > shown ? bytes.size() - shown : 0)), bytes.size()};
}

// An unknown name is ignored. The value is decoded only in the branches that call text(), so parts
// that are bytes, such as the settings file's end, stay as they came.
void SetPart(velmora::ReportFacts& facts, velmora::ReportMaterial& m, std::string_view name, std::string_view value) {
    const auto text = [value] { return velmora::DecodeUtf8Lossy(value); };
    if (name == "game") {
        facts.gameName = text();
    } else if (name == "version") {
        facts.version = text();
    } else if (name == "identifier") {
        facts.identifier = text();
    } else if (name == "build") {
        facts.launcherBuild = text();
    } else if (name == "windows") {
        m.windowsVersion = text();
    } else if (name == "folder") {
        m.folder = text();
    } else if (name == "now") {
        m.now = TimeOf(value);
    } else if (name == "outcome") {
        facts.lastOutcome = text();
    } else if (name == "full_check") {
        facts.lastFullCheck = text();
    } else if (name == "full_check_time") {
        facts.lastFullCheckTime = TimeOf(value);
    } else if (name == "settings") {
        m.settingsTail = TailOf(value, velmora::kSettingsFileShown);
        // Read from the whole value and not from the tail above, so a setting that lies before the
        // part shown is still found.
        m.engineValues = velmora::EngineSettingValuesIn(value);
    } else if (name == "last_log_title") {
        m.lastLog.title = text();
    } else if (name == "last_log_text") {
        m.lastLog.text = text();
    } else if (name == "previous_log_title") {
        m.previousLog.title = text();
        // Both the title and the text set this mark, because either may arrive first or alone.
        m.previousLog.previous = true;
    } else if (name == "previous_log_text") {
        m.previousLog.text = text();
        m.previousLog.previous = true;
    } else if (name == "error_log") {
        m.errorLogExists = true;
        m.errorLogTail = TailOf(value, velmora::kLogTailBytes);
    } else if (name == "error_log_unreadable") {
        // Existing without a tail is how an unreadable log differs from one that isn't there. The
        // reset also drops a tail set earlier.
        m.errorLogExists = true;
        m.errorLogTail.reset();
    } else if (name == "file_list") {
        m.files = velmora::FileListOfFirstBytes(value);
    } else if (name == "quick_problems") {
        m.quickProblems = velmora::rulebook::ProblemsOf(value);
    } else if (name == "windows_lacks") {
        m.windowsLacks = text();
    } else if (name == "memory_total" || name == "memory_free" || name == "disk_free") {
        // Looks at no more than the first 20 characters, the digits of the largest 64-bit number.
        // Any character there that is not a digit leaves the field as it was, while an empty value
        // sets it to 0.
        std::uint64_t number = 0;
        for (const char c : value.substr(0, 20)) {
            if (c < '0' || c > '9') {
                return;
            }
            number = number * 10 + static_cast<std::uint64_t>(c - '0');
        }
        (name == "memory_total" ? m.machine.memoryTotal : name == "memory_free" ? m.machine.memoryAvailable
                                                                                : m.machine.diskFree) = number;
    } else if (name == "screen") {
        // "1920 1080 125": the main screen's pixels and its scale.
        unsigned parts[3] = {0, 0, 0};
        // For "1920 1080 125" this goes from 0 to 2; further spaces leave it at 2, within the
        // three parts.
        std::size_t at = 0;
        for (const char c : value.substr(0, 32)) {
            if (c == ' ') {
                at = at < 2 ? at + 1 : at;
            } else if (c >= '0' && c <= '9') {
                parts[at] = parts[at] * 10 + static_cast<unsigned>(c - '0');
            }
        }
        // A screen counts only with both its width and height. The scale is judged on its own, so
        // "0 0 150" sets the scale and no screen.
        if (parts[0] > 0 && parts[1] > 0) {
            m.machine.screen = std::pair<unsigned, unsigned>(parts[0], parts[1]);
        }
        if (parts[2] > 0) {
            m.machine.scale = parts[2];
        }
    } else if (name == "adapters") {
        for (const auto line : velmora::rulebook::LinesOf(value)) {
            // The limit of 16 holds over repeated calls as well, since it is checked against what
            // is already stored.
            if (!line.empty() && m.machine.adapters.size() < 16) {
                m.machine.adapters.push_back(velmora::DecodeUtf8Lossy(line));
            }
        }
    } else if (name == "utc_offset") {
        // Minutes, maybe negative: "-300" for UTC-05:00.
        const bool negative = value.starts_with("-");
        // The sign is taken off first and at most five characters follow, so the number stays
        // below 100000 and fits an int. "-300" gives 300 here and -300 below.
        int minutes = 0;
        for (const char c : value.substr(negative ? 1 : 0, 5)) {
            if (c < '0' || c > '9') {
                return;
            }
            minutes = minutes * 10 + (c - '0');
        }
        // More than a day, 1440 minutes, is not taken as an offset, and the one already stored
        // stays.
        if (minutes <= 24 * 60) {
            m.utcOffset = negative ? -minutes : minutes;
        }
    } else if (name == "from_setup") {
        // Only the exact text "1" means yes; "true" or "01" count as no.
        m.fromSetup = value == "1";
    } else if (name == "wine") {
        m.wineVersion = text();
    } else if (name == "runs") {
        m.runs = velmora::ReadRunRecord(value);
    } else if (name == "names") {
        m.names = velmora::rulebook::PlayerNamesOf(value);
    } else if (name == "report_files") {
        facts.reportFiles = text();
    } else if (name == "studio_file" && m.studioFiles.size() < velmora::kReportFilesMost) {
        // "<path>\0<size>\0<its end>", or the path alone for one that could not be read.
        const auto pathEnd = value.find('\0');
        // Without a zero byte, find gives npos and substr takes the whole value as the path. The
        // file then has no tail, which marks it as unreadable.
        velmora::ReportedFile file{velmora::DecodeUtf8Lossy(value.substr(0, pathEnd)), std::nullopt};
        if (pathEnd != std::string_view::npos) {
            const auto rest = value.substr(pathEnd + 1);
            const auto sizeEnd = rest.find('\0');
            std::uint64_t size = 0;
            // If the second zero byte is missing, sizeEnd is npos and the 20 is the smaller, so
            // the reading stays bounded. Characters other than digits are skipped.
            for (const char c : rest.substr(0, std::min<std::size_t>(sizeEnd, 20))) {
                size = c >= '0' && c <= '9' ? size * 10 + static_cast<std::uint64_t>(c - '0') : size;
            }
            // Without the second zero byte there are no contents, yet the file still gets a tail,
            // an empty one with the size that was read.
            const auto bytes = sizeEnd == std::string_view::npos ? std::string_view{} : rest.substr(sizeEnd + 1);
            auto tail = TailOf(bytes, velmora::kReportFileShown);
            // TailOf knows just the bytes sent, so the file's real size replaces its count: 5000
            // told with 300 bytes sent gives 5000. If the size is absent or too small, it is at
            // least the bytes kept.
            tail.size = std::max<std::uint64_t>(size, tail.bytes.size());
            file.tail = std::move(tail);
        }
        m.studioFiles.push_back(std::move(file));
    }
}

}  // namespace

extern "C" {

olm_report* olm_report_new(void) {
    // Without memory for the handle this gives null and doesn't throw; the functions that take a
    // handle accept that.
    return new (std::nothrow) olm_report{};
}

void olm_report_set(olm_report* report, const char* name, size_t nameSize, const char* value, size_t valueSize) {
    if (report != nullptr) {
        SetPart(report->facts, report->material, BytesOf(name, nameSize), BytesOf(value, valueSize));
    }
}

// Leaves the handle unchanged, so more parts can be set and the text asked for again. A null
// handle gives an empty text.
char* olm_report_text(const olm_report* report, size_t* size) {
    return Handed(report == nullptr ? std::wstring{} : velmora::SupportReportTextOf(report->facts, report->material),
                  size);
}

char* olm_send_report_to(const char* supportUrl, size_t supportUrlSize, size_t* size) {
    return Handed(velmora::SendReportToText(TextOf(supportUrl, supportUrlSize)), size);
}

char* olm_windows_version_text(uint32_t major, uint32_t minor, uint32_t build, size_t* size) {
    return Handed(velmora::WindowsVersionTextOf(major, minor, build), size);
}

// now has the form TimeOf reads, the same as the report's "now" part; using one value for both
// keeps the name and the contents in step.
char* olm_report_file_name(const char* game, size_t gameSize, const char* now, size_t nowSize, size_t* size) {
    return Handed(velmora::SupportReportFileName(TextOf(game, gameSize), TimeOf(BytesOf(now, nowSize))), size);
}

// Copies run from 1 to kReportCopies. Any other number gives an empty name, which a caller trying
// one copy after another can take as the end.
char* olm_report_copy_name(const char* firstName, size_t firstNameSize, unsigned copy, size_t* size) {
    if (copy == 0 || copy > velmora::kReportCopies) {
        return Handed(std::string_view{}, size);
    }
    return Handed(velmora::SupportReportCopyName(TextOf(firstName, firstNameSize), copy), size);
}

char* olm_report_bytes(const char* text, size_t textSize, size_t* size) {
    // The bytes belong to a temporary that lives until this statement ends. Keeping the view in a
    // variable and calling Handed afterwards would leave it pointing at freed memory.
    return Handed(std::string_view(velmora::SupportReportBytes(TextOf(text, textSize))), size);
}

void olm_report_free(olm_report* report) {
    delete report;
}

// Gives the folders to list before olm_report_files_chosen can pick from them. Both take the same
// patterns text and must get the same one.
char* olm_report_file_folders(const char* reportFiles, size_t reportFilesSize, size_t* size) {
    std::wstring lines;
    for (const auto& folder : velmora::ReportFileFolders(velmora::ReportFilePatternsOf(TextOf(reportFiles, reportFilesSize)))) {
        lines += folder + L"\n";
    }
    return Handed(lines, size);
}

// Chooses from the caller's listing alone, so a file that was not listed can't be chosen.
char* olm_report_files_chosen(const char* reportFiles, size_t reportFilesSize, const char* listing, size_t listingSize,
                              size_t* size) {
    const auto listed = velmora::rulebook::ListingOf(BytesOf(listing, listingSize));
    std::wstring lines;
    for (const auto& path : velmora::ChooseReportFiles(velmora::ReportFilePatternsOf(TextOf(reportFiles, reportFilesSize)),
                                                       listed)) {
        lines += path + L"\n";
    }
    return Handed(lines, size);
}

// Sending more than this of a studio file's end gains nothing, as SetPart keeps just its last
// kReportFileShown bytes.
size_t olm_report_file_shown(void) {
    return velmora::kReportFileShown;
}

// An empty dump path is passed on as no dump at all, not as a dump with an empty name.
char* olm_report_saved_text(const char* path, size_t pathSize, const char* supportUrl, size_t supportUrlSize,
                            const char* dump, size_t dumpSize, size_t* size) {
    const auto dumpPath = TextOf(dump, dumpSize);
    return Handed(velmora::ReportSavedText(TextOf(path, pathSize), TextOf(supportUrl, supportUrlSize),
                                           dumpPath.empty() ? std::nullopt : std::optional<std::wstring>(dumpPath)),
                  size);
}

char* olm_last_run_dump(const char* record, size_t recordSize, size_t* size) {
    const auto runs = velmora::ReadRunRecord(BytesOf(record, recordSize));
    // Only the last run counts: if it left no dump the answer is empty, even when an earlier run
    // has one. The check for no runs must come first, because back() needs at least one.
    return Handed(runs.empty() || runs.back().dump.empty() ? std::wstring() : velmora::DumpPathInGame(runs.back().dump),
                  size);
}

}  // extern "C"
