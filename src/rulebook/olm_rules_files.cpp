// The rulebook's entry points for the list of the game's files, its checks' words, and what a
// report must not tell.
#include <string>
#include <string_view>
#include <vector>

#include "engine/installation_check.h"
#include "host/utf8_text.h"
#include "rulebook/crossing.h"
#include "rulebook/olm_rules.h"
#include "window/report_privacy.h"

namespace {

using velmora::rulebook::BytesOf;
using velmora::rulebook::Handed;
using velmora::rulebook::LinesOf;
using velmora::rulebook::TextOf;

// "M <path>" and "C <path>"; a line of any other form is no problem.
[[nodiscard]] std::vector<velmora::ListedFileProblem> ProblemsOf(const char* bytes, std::size_t size) {
    std::vector<velmora::ListedFileProblem> problems;
    for (const auto line : LinesOf(BytesOf(bytes, size))) {
        if (line.size() > 2 && (line[0] == 'M' || line[0] == 'C') && line[1] == ' ') {
            problems.push_back({velmora::DecodeUtf8Lossy(line.substr(2)), line[0] == 'M'});
        }
    }
    return problems;
}

[[nodiscard]] velmora::FileList NotesOnly(std::uint64_t notGameFiles, int cut) {
    velmora::FileList list;
    list.notGameFiles = static_cast<std::size_t>(notGameFiles);
    list.cut = cut != 0;
    return list;
}

}  // namespace

extern "C" {

size_t olm_file_list_bytes_to_read(void) {
    return velmora::kLongestFileList + 1;
}

int olm_is_game_file_path(const char* path, size_t pathSize) {
    return velmora::IsGameFilePath(TextOf(path, pathSize)) ? 1 : 0;
}

char* olm_file_list(const char* bytes, size_t byteCount, size_t* size) {
    const auto list = velmora::FileListOfFirstBytes(BytesOf(bytes, byteCount));
    std::string text = std::to_string(list.notGameFiles) + (list.cut ? " 1 " : " 0 ") +
                       std::to_string(velmora::TotalBytesOf(list.files)) + "\n";
    for (const auto& file : list.files) {
        text += file.sha256 + " " + std::to_string(file.size) + " " + velmora::Utf8Of(file.path) + "\n";
    }
    return Handed(text, size);
}

char* olm_file_list_note(uint64_t notGameFiles, int cut, size_t* size) {
    return Handed(velmora::FileListNote(NotesOnly(notGameFiles, cut)), size);
}

char* olm_quick_check_words(const char* problems, size_t problemsSize, uint64_t notGameFiles, int cut, int asLine,
                            size_t* size) {
    return Handed(
        velmora::QuickCheckWords(ProblemsOf(problems, problemsSize), NotesOnly(notGameFiles, cut), asLine != 0), size);
}

char* olm_file_problems_text(const char* problems, size_t problemsSize, size_t* size) {
    return Handed(velmora::FileProblemsText(ProblemsOf(problems, problemsSize)), size);
}

char* olm_full_check_text(uint64_t filesListed, uint64_t notGameFiles, int cut, const char* problems,
                          size_t problemsSize, size_t* size) {
    velmora::FullCheck check;
    check.problems = ProblemsOf(problems, problemsSize);
    return Handed(velmora::FullCheckText(static_cast<std::size_t>(filesListed),
                                         velmora::FileListNote(NotesOnly(notGameFiles, cut)), check),
                  size);
}

char* olm_without_player_names(const char* text, size_t textSize, const char* names, size_t namesSize, size_t* size) {
    velmora::PlayerNames players;
    for (const auto line : LinesOf(BytesOf(names, namesSize))) {
        if (line.size() < 2 || line[1] != ' ') {
            continue;
        }
        const auto name = velmora::DecodeUtf8Lossy(line.substr(2));
        if (line[0] == 'P') {
            players.profileSpellings.push_back(name);
        } else if (line[0] == 'A') {
            players.accountName = name;
        } else if (line[0] == 'C') {
            players.computerName = name;
        }
    }
    return Handed(velmora::WithoutPlayerNames(TextOf(text, textSize), players), size);
}

}  // extern "C"
