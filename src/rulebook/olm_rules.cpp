// The C face of the portable core for the Python window: each entry point turns UTF-8 into the
// core's text, asks the core, and hands back UTF-8 the caller frees with olm_free. No rule is
// decided here.
#include "rulebook/olm_rules.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/installation_check.h"
#include "host/decimal_text.h"
#include "host/utf8_text.h"
#include "window/report_privacy.h"

namespace {

using velmora::DecodeUtf8Lossy;
using velmora::Utf8Of;

[[nodiscard]] std::string_view BytesOf(const char* bytes, std::size_t size) {
    return bytes == nullptr ? std::string_view{} : std::string_view(bytes, size);
}

// What a caller gets when there is no memory for its answer: an empty one, never NULL, which
// olm_free knows by its address.
char gNoMemory[1] = {'\0'};

// The caller's copy: malloc'd, so that olm_free is the one way back, with a NUL past its count.
[[nodiscard]] char* Handed(std::string_view text, std::size_t* size) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) {
        if (size != nullptr) {
            *size = 0;
        }
        return gNoMemory;
    }
    if (!text.empty()) {
        std::memcpy(copy, text.data(), text.size());
    }
    copy[text.size()] = '\0';
    if (size != nullptr) {
        *size = text.size();
    }
    return copy;
}

[[nodiscard]] char* Handed(const std::wstring& text, std::size_t* size) {
    return Handed(Utf8Of(text), size);
}

// The lines of a list that crossed as text, the last one with or without its end.
[[nodiscard]] std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

// "M <path>" and "C <path>"; a line of any other form is no problem.
[[nodiscard]] std::vector<velmora::ListedFileProblem> ProblemsOf(std::string_view text) {
    std::vector<velmora::ListedFileProblem> problems;
    for (const auto line : LinesOf(text)) {
        if (line.size() > 2 && (line[0] == 'M' || line[0] == 'C') && line[1] == ' ') {
            problems.push_back({DecodeUtf8Lossy(line.substr(2)), line[0] == 'M'});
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

struct NamedWords {
    std::string_view name;
    const wchar_t* words;
};

constexpr NamedWords kWords[] = {
    {"no_file_list", velmora::kNoFileListText},
    {"no_hashing", velmora::kNoHashingText},
};

}  // namespace

extern "C" {

int olm_rules_version(void) {
    return OLM_RULES_VERSION;
}

void olm_free(char* text) {
    if (text != gNoMemory) {
        std::free(text);
    }
}

char* olm_words(const char* name, size_t nameSize, size_t* size) {
    const auto wanted = BytesOf(name, nameSize);
    for (const auto& entry : kWords) {
        if (entry.name == wanted) {
            return Handed(std::wstring(entry.words), size);
        }
    }
    return Handed(std::string_view{}, size);
}

size_t olm_file_list_bytes_to_read(void) {
    return velmora::kLongestFileList + 1;
}

int olm_is_game_file_path(const char* path, size_t pathSize) {
    return velmora::IsGameFilePath(DecodeUtf8Lossy(BytesOf(path, pathSize))) ? 1 : 0;
}

char* olm_file_list(const char* bytes, size_t byteCount, size_t* size) {
    const auto list = velmora::FileListOfFirstBytes(BytesOf(bytes, byteCount));
    std::string text = std::to_string(list.notGameFiles) + (list.cut ? " 1 " : " 0 ") +
                       std::to_string(velmora::TotalBytesOf(list.files)) + "\n";
    for (const auto& file : list.files) {
        text += file.sha256 + " " + std::to_string(file.size) + " " + Utf8Of(file.path) + "\n";
    }
    return Handed(text, size);
}

char* olm_file_list_note(uint64_t notGameFiles, int cut, size_t* size) {
    return Handed(velmora::FileListNote(NotesOnly(notGameFiles, cut)), size);
}

char* olm_quick_check_words(const char* problems, size_t problemsSize, uint64_t notGameFiles, int cut, int asLine,
                            size_t* size) {
    return Handed(velmora::QuickCheckWords(ProblemsOf(BytesOf(problems, problemsSize)), NotesOnly(notGameFiles, cut),
                                           asLine != 0),
                  size);
}

char* olm_file_problems_text(const char* problems, size_t problemsSize, size_t* size) {
    return Handed(velmora::FileProblemsText(ProblemsOf(BytesOf(problems, problemsSize))), size);
}

char* olm_full_check_text(uint64_t filesListed, uint64_t notGameFiles, int cut, const char* problems,
                          size_t problemsSize, size_t* size) {
    velmora::FullCheck check;
    check.problems = ProblemsOf(BytesOf(problems, problemsSize));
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
        const auto name = DecodeUtf8Lossy(line.substr(2));
        if (line[0] == 'P') {
            players.profileSpellings.push_back(name);
        } else if (line[0] == 'A') {
            players.accountName = name;
        } else if (line[0] == 'C') {
            players.computerName = name;
        }
    }
    return Handed(velmora::WithoutPlayerNames(DecodeUtf8Lossy(BytesOf(text, textSize)), players), size);
}

}  // extern "C"
