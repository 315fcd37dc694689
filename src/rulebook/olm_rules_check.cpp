// The rulebook's entry points for "Comprobar archivos" run by the Python window's workers: the
// same ledger Velmora's own window's workers share.
#include <new>
#include <string>
#include <vector>

#include "engine/full_check.h"
#include "rulebook/crossing.h"
#include "rulebook/olm_rules.h"

// Keeps one CheckLedger behind a heap handle that C callers create, share among their workers and
// free. The caller makes it from the files' sizes; each worker then takes an index, advances it as
// bytes are read and finishes it with what was found, until take answers -1. Progress and problems
// are read from that same ledger. A null handle is accepted by every function that takes one, so a
// failed olm_check_new turns the later calls into no-ops or empty answers.
struct olm_check {
    velmora::CheckLedger ledger;
};

namespace {

// 1 means seeks are costly and 2 that they are not; any other number, such as 0 or 3, becomes
// Unknown instead of being refused.
[[nodiscard]] velmora::DiskSeeks SeeksOf(int seeks) {
    return seeks == 1   ? velmora::DiskSeeks::Penalty
           : seeks == 2 ? velmora::DiskSeeks::NoPenalty
                        : velmora::DiskSeeks::Unknown;
}

// An unlisted number, such as 0 or 9, becomes NotYet, so it counts neither as the same file nor as
// a problem named by the caller.
[[nodiscard]] velmora::FileFound FoundOf(int found) {
    return found == 1   ? velmora::FileFound::Same
           : found == 2 ? velmora::FileFound::Missing
           : found == 3 ? velmora::FileFound::Changed
                        : velmora::FileFound::NotYet;
}

}  // namespace

extern "C" {

unsigned olm_check_workers(int seeks, unsigned processors) {
    return velmora::CheckWorkers(SeeksOf(seeks), processors);
}

// A null sizes gives a ledger of no files, whatever count says. Running out of memory must not
// cross the C boundary as an exception, so it comes back as null.
olm_check* olm_check_new(const uint64_t* sizes, size_t count) {
    try {
        std::vector<std::uint64_t> given;
        if (sizes != nullptr) {
            given.assign(sizes, sizes + count);
        }
        return new olm_check{velmora::CheckLedger(std::move(given))};
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The result is signed so that -1 can mean "no index", both for a null handle and for a ledger
// with nothing to give; index 0 is a real file.
int64_t olm_check_take(olm_check* check) {
    if (check == nullptr) {
        return -1;
    }
    const auto index = check->ledger.Take();
    return index ? static_cast<int64_t>(*index) : -1;
}

void olm_check_advance(olm_check* check, size_t index, uint64_t from, uint64_t to) {
    if (check != nullptr) {
        check->ledger.Advance(index, from, to);
    }
}

void olm_check_finish(olm_check* check, size_t index, uint64_t read, int found) {
    if (check != nullptr) {
        check->ledger.Finish(index, read, FoundOf(found));
    }
}

void olm_check_stop(olm_check* check) {
    if (check != nullptr) {
        check->ledger.Stop();
    }
}

// The caller must provide four slots. With a null handle they are still written, from an empty
// CheckProgress, so no stale figures remain.
void olm_check_progress(const olm_check* check, uint64_t figures[4]) {
    if (figures == nullptr) {
        return;
    }
    const auto progress = check == nullptr ? velmora::CheckProgress{} : check->ledger.Progress();
    figures[0] = progress.filesDone;
    figures[1] = progress.filesTotal;
    figures[2] = progress.bytesDone;
    figures[3] = progress.bytesTotal;
}

// File 4 missing and file 7 changed give "M 4\nC 7\n"; whatever Problems lists that is not Missing
// is marked C.
char* olm_check_problems(const olm_check* check, size_t* size) {
    std::string lines;
    if (check != nullptr) {
        for (const auto index : check->ledger.Problems()) {
            lines += (check->ledger.Found(index) == velmora::FileFound::Missing ? "M " : "C ") + std::to_string(index) +
                     "\n";
        }
    }
    return velmora::rulebook::Handed(lines, size);
}

// No worker may still hold the handle here, since the ledger goes with it.
void olm_check_free(olm_check* check) {
    delete check;
}

}  // extern "C"
