// The rulebook's entry points for the run logs: which file is which run's, and what the log area
// shows of it.
#include <optional>
#include <string>
#include <vector>

#include "engine/run_log_rotation.h"
#include "engine/run_record.h"
#include "host/utf8_text.h"
#include "rulebook/crossing.h"
#include "rulebook/olm_rules.h"
#include "window/run_log_view.h"
#include "window/support_report.h"

namespace {

using velmora::rulebook::BytesOf;
using velmora::rulebook::Handed;
using velmora::rulebook::TextOf;

// The caller's times in the rulebook's order; past the names the rulebook knows, none are read.
[[nodiscard]] velmora::RunLogWriteTimes WriteTimesOf(const uint64_t* times, const int* present, std::size_t count) {
    // Entries not marked present keep the array's default. Times {50, 60} with present {1, 0} set
    // just the first, and the 60 is ignored.
    velmora::RunLogWriteTimes writeTimes;
    // Stops at the shorter of the caller's count and the rulebook's array, so neither is overrun.
    // If either pointer is null, nothing is read.
    for (std::size_t i = 0; i < count && i < writeTimes.size() && times != nullptr && present != nullptr; ++i) {
        if (present[i] != 0) {
            writeTimes[i] = times[i];
        }
    }
    return writeTimes;
}

}  // namespace

extern "C" {

// The caller gives its write times in the order of these lines, and the indexes below refer to it.
char* olm_run_log_names(size_t* size) {
    std::wstring text;
    for (const auto* name : velmora::kRunLogNames) {
        text += std::wstring(name) + L"\n";
    }
    return Handed(text, size);
}

// Callers tell the four lines apart by position: the run record's name, the started-by variable,
// the value that stands for the settings window, and the setup record's name.
char* olm_run_record_names(size_t* size) {
    return Handed(std::wstring(velmora::kRunRecordName) + L"\n" + velmora::kStartedByVariable + L"\n" +
                      velmora::kStartedBySettingsWindow + L"\n" + velmora::kSetupRecordName + L"\n",
                  size);
}

char* olm_last_run_text(const char* record, size_t recordSize, size_t* size) {
    return Handed(velmora::LastRunText(velmora::ReadRunRecord(velmora::rulebook::BytesOf(record, recordSize))), size);
}

char* olm_last_crash_place(const char* record, size_t recordSize, uint32_t code, size_t* size) {
    return Handed(velmora::LastCrashPlace(velmora::ReadRunRecord(velmora::rulebook::BytesOf(record, recordSize)), code),
                  size);
}

size_t olm_last_run_log(const uint64_t* writeTimes, const int* present, size_t count) {
    return velmora::LastRunLogIndex(WriteTimesOf(writeTimes, present, count));
}

// Index 0 is a real log, so "no previous run" has to be -1. The write times should be the ones
// that gave lastIndex, or the two answers may not belong together.
int olm_previous_run_log(const uint64_t* writeTimes, const int* present, size_t count, size_t lastIndex) {
    const auto previous = velmora::PreviousRunLogIndex(WriteTimesOf(writeTimes, present, count), lastIndex);
    return previous ? static_cast<int>(*previous) : -1;
}

// bytes is the end of the file while fileSize is the size of the whole file, so the two differ for
// a long log.
char* olm_log_tail_bytes(const char* bytes, size_t byteCount, uint64_t fileSize, int* utf8, size_t* size) {
    velmora::FileTail tail{std::string(BytesOf(bytes, byteCount)), fileSize};
    const auto text = velmora::LogTailBytes(tail);
    // The check is made on the bytes handed back, not on those that came in, since the caller
    // decodes the former. utf8 may be null.
    if (utf8 != nullptr) {
        *utf8 = velmora::IsUtf8(text) ? 1 : 0;
    }
    return Handed(text, size);
}

char* olm_log_tail_shown(const char* text, size_t textSize, int cut, size_t* size) {
    return Handed(velmora::LogTailShown(TextOf(text, textSize), cut != 0), size);
}

// The title is the first line of the answer and the log's text is all that follows the first line
// break.
char* olm_run_log_view(int previous, int fileExists, const char* tail, size_t tailSize, int hasTime, const int* written,
                       size_t* size) {
    std::optional<velmora::LocalTime> when;
    // A time needs both the flag and the array; otherwise the title is made without one. The array
    // must hold six numbers.
    if (hasTime != 0 && written != nullptr) {
        // A negative part becomes 0, because the cast alone would turn -1 into 4294967295.
        const auto part = [written](int i) { return static_cast<unsigned>(written[i] < 0 ? 0 : written[i]); };
        when = velmora::LocalTime{part(0), part(1), part(2), part(3), part(4), part(5)};
    }
    return Handed(velmora::RunLogTitle(previous != 0, when) + L"\n" +
                      velmora::RunLogShownText(previous != 0, fileExists != 0, TextOf(tail, tailSize)),
                  size);
}

}  // extern "C"
