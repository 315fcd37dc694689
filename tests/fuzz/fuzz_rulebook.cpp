// The rulebook's C interface over any bytes a caller can hand it: every answer is the caller's to
// free, holds exactly its count before its NUL, and a file list's answer is lines of the form
// the Python window splits ("<sha256> <size> <path>") after its header.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "rulebook/olm_rules.h"

namespace {

// The count leaves out the NUL, so answer[size] is the byte just past the text and an empty answer
// still has to be a real buffer with its NUL at index 0. The view returned borrows that buffer:
// use it before olm_free.
std::string_view Checked(char* answer, std::size_t size) {
    // The null test comes first, so a missing answer aborts here instead of being indexed.
    if (answer == nullptr || answer[size] != '\0') {
        std::abort();
    }
    return {answer, size};
}

// Drops the header, then eats the text a line at a time. A header with nothing after it passes,
// since the loop has no line to look at.
void CheckFileList(std::string_view text) {
    const auto header = text.find('\n');
    if (header == std::string_view::npos) {
        std::abort();
    }
    for (auto rest = text.substr(header + 1); !rest.empty();) {
        const auto end = rest.find('\n');
        if (end == std::string_view::npos) {
            std::abort();  // every line has its end
        }
        const auto line = rest.substr(0, end);
        // 68 is the shortest line of that form: 64 characters of hash, a space, one of size, a
        // space and one of path. The length is tested first so that line[64] exists. Only the
        // shape is checked, not whether the hash or the size are digits.
        if (line.size() < 68 || line[64] != ' ' || line.find(' ', 65) == std::string_view::npos) {
            std::abort();
        }
        rest.remove_prefix(end + 1);
    }
}

// The caller's files for the walks: every path is a file, and each holds the same bytes.
struct SameBytes {
    std::string_view bytes;
};

// Ignores the path, so a walk finds whatever name it asks for and can go on to read it.
int EveryPathIsAFile(void*, const char*, std::size_t) {
    return 1;
}

// Copies what lies at the offset, up to count bytes, and tells how many in got. With 10 bytes
// held, offset 8 and count 4 give 2 bytes; offset 50 gives 0 and still returns 1, so the end of
// the file is a short read and not a failure.
int ReadSameBytes(void* context, const char*, std::size_t, std::uint64_t offset, std::size_t count, char* buffer,
                  std::size_t* got) {
    const auto bytes = static_cast<SameBytes*>(context)->bytes;
    // The smaller value is taken in 64 bits before narrowing: a huge offset becomes the end of the
    // bytes rather than being cut to a small one where size_t has 32 bits.
    const auto from = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size()));
    *got = std::min(count, bytes.size() - from);
    std::memcpy(buffer, bytes.data() + from, *got);
    return 1;
}

}  // namespace

// libFuzzer calls this once per input, in one process, so whatever is made here is freed here. A
// broken rule ends in abort, which the fuzzer reports with its input. The input has no NUL of its
// own, so a length goes with each pointer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte splits the input into two strings for the entry points that take two.
    const char* bytes = reinterpret_cast<const char*>(data);
    // An empty input has no first byte, and a remainder by zero is undefined, so it splits at 0.
    // Otherwise split is below size and the second string has at least one byte: size 10 and first
    // byte 23 give 3 and 7.
    const std::size_t split = size == 0 ? 0 : static_cast<std::size_t>(data[0]) % size;
    const char* second = bytes + split;
    const std::size_t secondSize = size - split;
    std::size_t got = 0;

    char* answer = olm_file_list(bytes, size, &got);
    // The check reads the answer's own memory, so it comes before olm_free.
    CheckFileList(Checked(answer, got));
    olm_free(answer);
    for (const int asLine : {0, 1}) {
        answer = olm_quick_check_words(bytes, size, split, asLine, asLine, &got);
        static_cast<void>(Checked(answer, got));
        olm_free(answer);
    }
    answer = olm_full_check_text(size, split, 1, bytes, size, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_without_player_names(bytes, split, second, secondSize, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_words(bytes, size, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);

    // The settings file as its bytes, and a key and a value from the rest.
    int told = 0;
    answer = olm_settings_value(second, secondSize, bytes, split, &told, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    // Cuts the first string again for calls that take a key and a value: a split of 7 gives 3
    // bytes and 4.
    const std::size_t half = split / 2;
    answer = olm_settings_with_value(second, secondSize, bytes, half, bytes + half, split - half, &told, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    // Here told is what olm_settings_with_value left, and the next call turns it into words, so it
    // must be one of 0 to 4.
    if (told < 0 || told > 4) {
        std::abort();
    }
    answer = olm_settings_edit_failure(told, bytes, half, bytes + half, split - half, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    // Taking 2 from split lets the code start at -2, so negative ones are tried too.
    answer = olm_file_failure(static_cast<int>(split) - 2, bytes, size, static_cast<std::uint32_t>(size), &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    if (olm_settings_problem(bytes, size) < 0) {
        std::abort();
    }
    answer = olm_key_hidden_by_bom(bytes, size, &told, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_settings_converted(bytes, size, &told, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_value_note(bytes, half, bytes + half, split - half, 1, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    // These three share one signature, so one loop serves them.
    for (const auto entry : {&olm_setting_key, &olm_setting_tip, &olm_with_access_keys}) {
        answer = entry(bytes, size, &got);
        static_cast<void>(Checked(answer, got));
        olm_free(answer);
    }
    answer = olm_setting_lists(second, secondSize, bytes, split, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_setting_changes(bytes, split, second, secondSize, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_play_question(bytes, size, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_game_outcome(static_cast<std::uint32_t>(size), static_cast<int>(split & 1U), bytes, split, second,
                              secondSize, second, secondSize, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_last_run_text(bytes, size, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    int failed = 0;
    answer = olm_prerequisite_ended(bytes, split, static_cast<int>(size % 4), static_cast<std::uint32_t>(split * 977U),
                                    &failed, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    // The walk gets this object's address as its context and ReadSameBytes casts it back, so it
    // must outlive the call.
    SameBytes files{std::string_view(second, secondSize)};
    answer = olm_what_windows_lacks_and_offer(bytes, split, &EveryPathIsAFile, &ReadSameBytes, &files, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    // The third argument is never below size. The told set here goes on to the next calls, so
    // their order matters.
    answer = olm_log_tail_bytes(bytes, size, size + split, &told, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_log_tail_shown(bytes, size, told, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    const int written[6] = {static_cast<int>(size), -1, 99, 25, 61, static_cast<int>(split)};
    answer = olm_run_log_view(told, 1, bytes, size, 1, written, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    // A report of any parts: each name from the first bytes, its value from the rest.
    if (olm_report* report = olm_report_new()) {
        static constexpr std::string_view kParts[] = {
            "game",  "now",       "settings",        "file_list",     "quick_problems",
            "names", "error_log", "full_check_time", "last_log_text", "previous_log_title", "runs",
            "report_files", "studio_file"};
        // At most 16 parts are set, picked by byte: with 13 names, byte 15 picks index 2,
        // "settings". A name can come up twice, and an empty input leaves the report with no
        // parts.
        for (std::size_t i = 0; i < size && i < 16; ++i) {
            const auto& part = kParts[data[i] % std::size(kParts)];
            olm_report_set(report, part.data(), part.size(), second, secondSize);
        }
        answer = olm_report_text(report, &got);
        static_cast<void>(Checked(answer, got));
        olm_free(answer);
        olm_report_free(report);
    }
    answer = olm_report_file_folders(bytes, size, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_report_files_chosen(bytes, split, second, secondSize, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_report_saved_text(bytes, split, second, secondSize, bytes, size, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_last_run_dump(bytes, size, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_report_copy_name(bytes, size, static_cast<unsigned>(split), &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_send_report_to(bytes, size, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_report_bytes(bytes, size, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_report_file_name(bytes, split, second, secondSize, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    answer = olm_lock_place(bytes, size, &got);
    static_cast<void>(Checked(answer, got));
    olm_free(answer);
    for (const int lock : {0, 1, 2}) {
        // Lock 1 gets a null pointer while its length stays split.
        answer = olm_lock_name(lock, second, secondSize, lock == 1 ? nullptr : bytes, split, &got);
        static_cast<void>(Checked(answer, got));
        olm_free(answer);
    }
    // A check's ledger of sizes from the first bytes, driven by the rest as a worker would, wrongly
    // too: indices past the list, reads backwards, words told twice. The account never passes its total.
    std::uint64_t sizes[8] = {};
    // Eight input bytes make one size, up to 8 sizes: a split of 20 gives 2. As fileCount * 8
    // never passes split, the copy below stays inside the input.
    const std::size_t fileCount = std::min<std::size_t>(split / 8, std::size(sizes));
    std::memcpy(sizes, bytes, fileCount * 8);
    if (olm_check* check = olm_check_new(sizes, fileCount)) {
        // Each step takes three bytes, and one or two left at the end are ignored.
        for (std::size_t at = split; at + 3 <= size; at += 3) {
            // The list holds at most 8 files, so 8 and 9 are past its end whatever the input.
            const std::size_t index = data[at] % 10;
            const std::uint64_t from = data[at + 1] * 1000003ULL;
            // The end is worked out apart from the start, so it can fall before it, and is 0 when
            // the first byte's high half is 0. ULL matters: the product can reach 3,824,934,975,
            // too much for a 32-bit int.
            const std::uint64_t to = data[at + 2] * 999983ULL * (data[at] >> 4);
            switch (data[at] % 4) {
                case 0:
                    static_cast<void>(olm_check_take(check));
                    break;
                case 1:
                    olm_check_advance(check, index, from, to);
                    break;
                case 2:
                    olm_check_finish(check, index, to, data[at + 1] % 5);
                    break;
                default:
                    // Asking for one value of the third byte keeps stops rare, and the steps after
                    // a stop still run.
                    if (data[at + 2] == 0xFF)
                        olm_check_stop(check);
                    break;
            }
            std::uint64_t figures[4];
            olm_check_progress(check, figures);
            // Tested after each step, so an abort points at the step that broke the account.
            if (figures[0] > figures[1] || figures[2] > figures[3]) {
                std::abort();
            }
        }
        // Asked in whatever state the steps left the check, with files perhaps never finished.
        answer = olm_check_problems(check, &got);
        static_cast<void>(Checked(answer, got));
        olm_free(answer);
        olm_check_free(check);
    }
    static_cast<void>(olm_check_workers(static_cast<int>(split), static_cast<unsigned>(size)));
    return 0;
}
