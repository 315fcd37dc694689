// The rulebook's entry points for the list of the game's files, its checks' words, and what a
// report must not tell.
#include <string>
#include <string_view>
#include <vector>

#include "engine/installation_check.h"
#include "engine/leftover_files.h"
#include "host/utf8_text.h"
#include "rulebook/crossing.h"
#include "rulebook/crossing_lists.h"
#include "rulebook/olm_rules.h"
#include "window/report_privacy.h"

namespace {

using velmora::rulebook::BytesOf;
using velmora::rulebook::Handed;
using velmora::rulebook::PlayerNamesOf;
using velmora::rulebook::ProblemsOf;
using velmora::rulebook::TextOf;

// Builds a list with no files in it, just the two notes about how the list was read. That is
// enough for the texts below, whose callers hand back these figures and not the whole list.
[[nodiscard]] velmora::FileList NotesOnly(std::uint64_t notGameFiles, int cut) {
    velmora::FileList list;
    list.notGameFiles = static_cast<std::size_t>(notGameFiles);
    list.cut = cut != 0;
    return list;
}

// The list's paths as the caller gave them, a line each.
[[nodiscard]] std::vector<velmora::ListedFile> ListedPathsOf(const char* paths, size_t pathsSize) {
    std::vector<velmora::ListedFile> files;
    for (const auto line : velmora::rulebook::LinesOf(BytesOf(paths, pathsSize))) {
        // The size 0 and the empty last field are fillers, because the caller gives paths alone.
        // Don't pass this list to code that totals sizes or compares hashes.
        files.push_back({velmora::DecodeUtf8Lossy(line), 0, {}});
    }
    return files;
}

}  // namespace

extern "C" {

char* olm_game_folders(const char* paths, size_t pathsSize, size_t* size) {
    std::wstring lines;
    for (const auto& folder : velmora::GameFoldersOf(ListedPathsOf(paths, pathsSize))) {
        lines += folder + L"\n";
    }
    return Handed(lines, size);
}

// The two inputs have different forms: paths is one path a line, while listing goes through
// ListingOf. No leftovers gives an empty text.
char* olm_leftover_files(const char* paths, size_t pathsSize, const char* listing, size_t listingSize, size_t* size) {
    std::wstring lines;
    const auto listed = velmora::rulebook::ListingOf(BytesOf(listing, listingSize));
    for (const auto& left : velmora::LeftoverFiles(ListedPathsOf(paths, pathsSize), listed)) {
        lines += left.path + L"\n";
    }
    return Handed(lines, size);
}

// The one byte past the longest list lets a file that is too long show itself: a caller that read
// exactly the limit could not tell a full list from a cut one.
size_t olm_file_list_bytes_to_read(void) {
    return velmora::kLongestFileList + 1;
}

// The first line holds the files that are not the game's, the cut flag and the total bytes; then
// comes a line for each file. Two files of 100 and 200 bytes, three others and no cut begin with
// "3 0 300". The path stands last on its line, so spaces in it don't disturb the fields before it.
char* olm_file_list(const char* bytes, size_t byteCount, size_t* size) {
    const auto list = velmora::FileListOfFirstBytes(BytesOf(bytes, byteCount));
    std::string text = std::to_string(list.notGameFiles) + (list.cut ? " 1 " : " 0 ") +
                       std::to_string(velmora::TotalBytesOf(list.files)) + "\n";
    for (const auto& file : list.files) {
        text += file.sha256 + " " + std::to_string(file.size) + " " + velmora::Utf8Of(file.path) + "\n";
    }
    return Handed(text, size);
}

// Takes the first two figures of olm_file_list's first line, so the caller need not send the list
// again.
char* olm_file_list_note(uint64_t notGameFiles, int cut, size_t* size) {
    return Handed(velmora::FileListNote(NotesOnly(notGameFiles, cut)), size);
}

char* olm_quick_check_words(const char* problems, size_t problemsSize, uint64_t notGameFiles, int cut, int asLine,
                            size_t* size) {
    return Handed(velmora::QuickCheckWords(ProblemsOf(BytesOf(problems, problemsSize)), NotesOnly(notGameFiles, cut),
                                           asLine != 0),
                  size);
}

// Only the problems of the FullCheck are filled in; its other members keep their defaults. The
// count of listed files comes separately because NotesOnly carries no files to count.
char* olm_full_check_text(uint64_t filesListed, uint64_t notGameFiles, int cut, const char* problems,
                          size_t problemsSize, size_t* size) {
    velmora::FullCheck check;
    check.problems = ProblemsOf(BytesOf(problems, problemsSize));
    return Handed(velmora::FullCheckText(static_cast<std::size_t>(filesListed),
                                         velmora::FileListNote(NotesOnly(notGameFiles, cut)), check),
                  size);
}

// The names come with the call, in the form PlayerNamesOf reads, which is also the form of the
// report's "names" part.
char* olm_without_player_names(const char* text, size_t textSize, const char* names, size_t namesSize, size_t* size) {
    return Handed(velmora::WithoutPlayerNames(TextOf(text, textSize), PlayerNamesOf(BytesOf(names, namesSize))), size);
}

}  // extern "C"
