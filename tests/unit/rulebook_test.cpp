// The rulebook's C interface as the Python window meets it: UTF-8 in and out with byte counts,
// each answer the caller's to free, and the core's own answers carried across unchanged.
#include "rulebook/olm_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/installation_check.h"
#include "shared_table.h"
#include "window/report_privacy.h"

namespace velmora {
namespace {

using testing::EncodeUtf8;

struct Freed {
    void operator()(char* text) const { olm_free(text); }
};

// One answer, freed as the interface says, with its count (read once the call has set it) checked
// against its terminating NUL.
std::string Take(char* answer, const std::size_t& size) {
    const std::unique_ptr<char, Freed> owned(answer);
    EXPECT_NE(answer, nullptr);
    EXPECT_EQ(answer[size], '\0');
    return std::string(answer, size);
}

std::string Entry(const std::string& path, std::size_t size) {
    return "# " + std::to_string(size) + " " + path + "\n" + std::string(64, 'a') + "  " + path + "\n";
}

TEST(Rulebook, SaysItsVersionAndFreesNothingTwice) {
    EXPECT_EQ(olm_rules_version(), OLM_RULES_VERSION);
    olm_free(nullptr);
}

TEST(Rulebook, TheFileListCrossesWithItsCountsItsTotalAndEveryPathAsWritten) {
    const std::string list = Entry("bin/olm_engine.exe", 10) + Entry("datos/mazmorra \xc3\xb1/sala 1.dat", 7) +
                             Entry("../fuera.txt", 1) + Entry("COM1", 1);
    std::size_t size = 0;
    const auto text = Take(olm_file_list(list.data(), list.size(), &size), size);
    EXPECT_EQ(text, "2 0 17\n" + std::string(64, 'a') + " 10 bin\\olm_engine.exe\n" + std::string(64, 'a') +
                        " 7 datos\\mazmorra \xc3\xb1\\sala 1.dat\n");
    // The core's answer, whatever the list: the same files and counts.
    const auto core = ParseFileList(list);
    EXPECT_EQ(core.files.size(), 2U);
    EXPECT_EQ(core.notGameFiles, 2U);
    // Nothing at all is a list without files, never a failure.
    EXPECT_EQ(Take(olm_file_list(nullptr, 0, &size), size), "0 0 0\n");
}

TEST(Rulebook, AListReadPastItsLimitIsCutAtItsLastWholeLine) {
    // The reader takes one byte more than the limit; the rulebook tells the list goes on.
    ASSERT_EQ(olm_file_list_bytes_to_read(), kLongestFileList + 1);
    const std::string entry = Entry("a.dat", 1);
    for (const bool over : {false, true}) {
        std::string list = entry + "#" + std::string(kLongestFileList - 2 * entry.size() - 2, ' ') + "\n" + entry;
        ASSERT_EQ(list.size(), kLongestFileList);
        if (over) {
            list += "x";
        }
        std::size_t size = 0;
        const auto text = Take(olm_file_list(list.data(), list.size(), &size), size);
        EXPECT_EQ(text.substr(0, text.find('\n')), over ? "0 1 2" : "0 0 2") << over;
    }
}

TEST(Rulebook, TheQuickChecksWordsAreTheCoresForTheSameProblems) {
    const std::vector<ListedFileProblem> problems = {{L"bin\\motor.dll", true}, {L"datos\\sala \u00F1.dat", false}};
    const std::string lines = "M bin\\motor.dll\nC datos\\sala \xc3\xb1.dat\nnot a problem\n";
    FileList notes;
    notes.notGameFiles = 3;
    notes.cut = true;
    std::size_t size = 0;
    for (const int asLine : {0, 1}) {
        EXPECT_EQ(Take(olm_quick_check_words(lines.data(), lines.size(), 3, 1, asLine, &size), size),
                  EncodeUtf8(QuickCheckWords(problems, notes, asLine != 0)));
    }
    EXPECT_EQ(Take(olm_file_problems_text(lines.data(), lines.size(), &size), size),
              EncodeUtf8(FileProblemsText(problems)));
    // The twin: nothing wrong and nothing to note says nothing.
    EXPECT_EQ(Take(olm_quick_check_words(nullptr, 0, 0, 0, 0, &size), size), "");
    EXPECT_EQ(Take(olm_file_list_note(1, 0, &size), size),
              "La lista de archivos tiene 1 l\xc3\xadnea que no es un archivo del juego; no se ha comprobado.");
}

TEST(Rulebook, TheFullChecksEndIsTheCoresForTheSameListAndProblems) {
    FileList list;
    list.files.resize(4);
    list.notGameFiles = 2;
    FullCheck check;
    std::size_t size = 0;
    EXPECT_EQ(Take(olm_full_check_text(4, 2, 0, nullptr, 0, &size), size), EncodeUtf8(FullCheckText(list, check)));
    check.problems = {{L"a.dat", true}};
    EXPECT_EQ(Take(olm_full_check_text(4, 2, 0, "M a.dat", 7, &size), size), EncodeUtf8(FullCheckText(list, check)));
}

TEST(Rulebook, EveryKindOfNameReachesThePrivacyRule) {
    const std::string names =
        "P C:\\Users\\Ana N\xc3\xba\xc3\xb1"
        "ez\nP C:\\Users\\ANANU~1\nA Ana\nC PC-ANA\n";
    const std::string utf8 =
        "C:\\Users\\Ana N\xc3\xba\xc3\xb1"
        "ez\\x C:\\Users\\ANANU~1\\y Ana PC-ANA \xf0\x9f\x8e\xae";
    std::size_t size = 0;
    const auto answer =
        Take(olm_without_player_names(utf8.data(), utf8.size(), names.data(), names.size(), &size), size);
    EXPECT_EQ(answer, "%USERPROFILE%\\x %USERPROFILE%\\y %USERNAME% %COMPUTERNAME% \xf0\x9f\x8e\xae");
    // The twin: without names the text comes back as it went, a NUL inside it included.
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(Take(olm_without_player_names(withNul.data(), withNul.size(), nullptr, 0, &size), size), withNul);
}

TEST(Rulebook, AGameFilePathIsTheCoresRuleAndWordsAreFoundByName) {
    for (const std::string path : {"bin/olm_engine.exe", "datos\\sala \xc3\xb1.dat", "../x", "CON.txt", "D:x", ""}) {
        EXPECT_EQ(olm_is_game_file_path(path.data(), path.size()) == 1, IsGameFilePath(DecodeUtf8Lossy(path))) << path;
    }
    std::size_t size = 0;
    EXPECT_EQ(Take(olm_words("no_hashing", 10, &size), size), EncodeUtf8(kNoHashingText));
    EXPECT_EQ(Take(olm_words("no_hashin", 9, &size), size), "");
}

}  // namespace
}  // namespace velmora
