// The rulebook's C interface as the Python window meets it: UTF-8 in and out with byte counts,
// each answer the caller's to free, and the core's own answers carried across unchanged.
#include "rulebook/crossing_lists.h"
#include "rulebook/olm_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "engine/missing_dlls.h"
#include "pe_builder.h"

#include "default_settings_file.h"

#include <memory>
#include <string>

#include "engine/crash_report.h"
#include "engine/engine_environment.h"
#include "engine/engine_run.h"
#include "engine/full_check.h"
#include "engine/installation_check.h"
#include "engine/run_log_rotation.h"
#include "fake_host_services.h"
#include "host/folder_path.h"
#include "settings/ini_reader.h"
#include "settings/ini_writer.h"
#include "settings/setting_choices.h"
#include "shared_table.h"
#include "window/report_privacy.h"
#include "window/run_log_view.h"
#include "window/settings_window_model.h"
#include "window/settings_window_start.h"
#include "window/support_report.h"

namespace velmora {
namespace {

using testing::EncodeUtf8;
using testing::FakeHostServices;

// Lets unique_ptr give the text back through olm_free. The rulebook made the memory, so the
// default delete would not be its match.
struct Freed {
    void operator()(char* text) const { olm_free(text); }
};

// One answer, freed as the interface says, with its count (read once the call has set it) checked
// against its terminating NUL.
std::string Take(char* answer, const std::size_t& size) {
    // Taken over before the checks, so the text is freed however they end. The size comes in by
    // reference because the order in which arguments are evaluated is not fixed: a copy could be
    // made before the call in the other argument had written it.
    const std::unique_ptr<char, Freed> owned(answer);
    EXPECT_NE(answer, nullptr);
    // The count leaves out the NUL: for Guardar it is 7, and the NUL stands at index 7.
    EXPECT_EQ(answer[size], '\0');
    // Built from the count and not up to the first NUL, so a NUL inside an answer is kept.
    return std::string(answer, size);
}

// One file as the list writes it: a line with the size and path, then a line with 64 hash digits,
// two spaces and the path. For a.dat and size 1 that makes 10 + 72 = 82 bytes.
std::string Entry(const std::string& path, std::size_t size) {
    return "# " + std::to_string(size) + " " + path + "\n" + std::string(64, 'a') + "  " + path + "\n";
}

// A report of the interface's, freed as it says; its parts set by name.
struct Report {
    struct Freed {
        void operator()(olm_report* report) const { olm_report_free(report); }
    };
    std::unique_ptr<olm_report, Freed> made{olm_report_new()};
    // Name and value cross as a pointer and a count, so neither needs a closing NUL and a value
    // may hold NULs. It is const because the pointer held here does not change; the report behind
    // it does.
    void Set(std::string_view name, std::string_view value) const {
        olm_report_set(made.get(), name.data(), name.size(), value.data(), value.size());
    }
};

TEST(Rulebook, SaysItsVersionAndFreesNothingTwice) {
    // Compares the number compiled into this test from the header with the one the rulebook gives
    // when it runs.
    EXPECT_EQ(olm_rules_version(), OLM_RULES_VERSION);
    olm_free(nullptr);
}

TEST(Rulebook, TheFileListCrossesWithItsCountsItsTotalAndEveryPathAsWritten) {
    // Two good entries, then two the list refuses: a path that climbs out of the folder, and a
    // device name of Windows.
    const std::string list = Entry("bin/olm_engine.exe", 10) + Entry("datos/mazmorra \xc3\xb1/sala 1.dat", 7) +
                             Entry("../fuera.txt", 1) + Entry("COM1", 1);
    std::size_t size = 0;
    const auto text = Take(olm_file_list(list.data(), list.size(), &size), size);
    // The first line holds the entries refused, whether the list was cut, and the total size: 2, 0
    // and 10 + 7 = 17. A line for each file follows with its hash, size and path, the slashes
    // turned to backslashes. The size goes before the path, so the space inside sala 1.dat does no
    // harm.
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
        // The comment line fills what the two entries leave free: two entries, the #, the spaces
        // and one line end add up to the limit exactly. One byte more is what tells the list goes
        // on.
        std::string list = entry + "#" + std::string(kLongestFileList - 2 * entry.size() - 2, ' ') + "\n" + entry;
        ASSERT_EQ(list.size(), kLongestFileList);
        if (over) {
            list += "x";
        }
        std::size_t size = 0;
        const auto text = Take(olm_file_list(list.data(), list.size(), &size), size);
        // Both entries are whole in either round, so the total stays 1 + 1 = 2. Past the limit the
        // cut falls after the second entry, and the lone x is dropped without being counted as a
        // refused line.
        EXPECT_EQ(text.substr(0, text.find('\n')), over ? "0 1 2" : "0 0 2") << over;
    }
}

TEST(Rulebook, TheQuickChecksWordsAreTheCoresForTheSameProblems) {
    // The flag decides the letter on the other side: true goes with M and false with C. The third
    // line has neither form and is passed over, so the core's list has two problems.
    const std::vector<ListedFileProblem> problems = {{L"bin\\motor.dll", true}, {L"datos\\sala \u00F1.dat", false}};
    const std::string lines = "M bin\\motor.dll\nC datos\\sala \xc3\xb1.dat\nnot a problem\n";
    FileList notes;
    notes.notGameFiles = 3;
    notes.cut = true;
    std::size_t size = 0;
    // Asks for both shapes of the text, since the flag reaches the core as a bool and crosses the
    // interface as an int.
    for (const int asLine : {0, 1}) {
        EXPECT_EQ(Take(olm_quick_check_words(lines.data(), lines.size(), 3, 1, asLine, &size), size),
                  EncodeUtf8(QuickCheckWords(problems, notes, asLine != 0)));
    }
    // The twin: nothing wrong and nothing to note says nothing.
    EXPECT_EQ(Take(olm_quick_check_words(nullptr, 0, 0, 0, 0, &size), size), "");
    // A count of 1 has wording of its own in the singular.
    EXPECT_EQ(Take(olm_file_list_note(1, 0, &size), size),
              "La lista de archivos tiene 1 l\xc3\xadnea que no es un archivo del juego; no se ha comprobado.");
}

TEST(Rulebook, TheFullChecksEndIsTheCoresForTheSameListAndProblems) {
    FileList list;
    // The files stay blank; the interface passes just their number, so the core's text can depend
    // on nothing else of them.
    list.files.resize(4);
    list.notGameFiles = 2;
    FullCheck check;
    std::size_t size = 0;
    EXPECT_EQ(Take(olm_full_check_text(4, 2, 0, nullptr, 0, &size), size), EncodeUtf8(FullCheckText(list, check)));
    check.problems = {{L"a.dat", true}};
    // The seven bytes have no line end, so a last line without one still counts as a problem.
    EXPECT_EQ(Take(olm_full_check_text(4, 2, 0, "M a.dat", 7, &size), size), EncodeUtf8(FullCheckText(list, check)));
}

TEST(Rulebook, EveryKindOfNameReachesThePrivacyRule) {
    // P gives a spelling of the profile folder, A the account and C the computer. P may come more
    // than once, here with the long and the short form of the same folder. The literal is split
    // before ez because a hex escape takes in each hex digit that follows, and the e would join
    // \xb1.
    const std::string names =
        "P C:\\Users\\Ana N\xc3\xba\xc3\xb1"
        "ez\nP C:\\Users\\ANANU~1\nA Ana\nC PC-ANA\n";
    const std::string utf8 =
        "C:\\Users\\Ana N\xc3\xba\xc3\xb1"
        "ez\\x C:\\Users\\ANANU~1\\y Ana PC-ANA \xf0\x9f\x8e\xae";
    std::size_t size = 0;
    const auto answer =
        Take(olm_without_player_names(utf8.data(), utf8.size(), names.data(), names.size(), &size), size);
    // Both spellings of the folder become the same mark. The emoji at the end takes two units in
    // UTF-16, so its return shows that the way there and back keeps such pairs whole.
    EXPECT_EQ(answer, "%USERPROFILE%\\x %USERPROFILE%\\y %USERNAME% %COMPUTERNAME% \xf0\x9f\x8e\xae");
    // The twin: without names the text comes back as it went, a NUL inside it included.
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(Take(olm_without_player_names(withNul.data(), withNul.size(), nullptr, 0, &size), size), withNul);
}

TEST(Rulebook, WordsAreFoundByName) {
    std::size_t size = 0;
    EXPECT_EQ(Take(olm_words("NoHashingText", 13, &size), size), EncodeUtf8(kNoHashingText));
    EXPECT_EQ(Take(olm_words("SaveText", 8, &size), size), "Guardar");
    // One letter short is another name: there is no match by its beginning, and the answer is an
    // empty text, not a null.
    EXPECT_EQ(Take(olm_words("NoHashingTex", 12, &size), size), "");
    const auto all = Take(olm_window_words(&size), size);
    // The line end in front makes the whole name match, so a longer name ending in SaveText would
    // not pass.
    EXPECT_NE(all.find("\nSaveText\tGuardar\n"), std::string::npos);
    EXPECT_EQ(all.find("NoHashingText"), std::string::npos) << "only the windows' own list";
}

TEST(Rulebook, ASettingsFileCrossesAsItsBytesAndAValueAsTheGameReadsIt) {
    // A NUL, a Latin-1 byte and Ctrl-Z cross as they are; the value comes back as UTF-8.
    const std::string file(
        "# a\r\nRCAS = s\xed\r\nx=\0y\r\n\x1a"
        "fps_limit=30\r\n",
        31);
    // Starts at a value the call never gives in this test, so the checks below show it was
    // written.
    int found = -1;
    std::size_t size = 0;
    // The key is asked for in lower case and found as RCAS, the spaces around the value are gone,
    // and the single Latin-1 byte of the accent has become two in UTF-8.
    EXPECT_EQ(Take(olm_settings_value(file.data(), file.size(), "rcas", 4, &found, &size), size), "s\xc3\xad");
    EXPECT_EQ(found, 1);
    // The twin: a key past Ctrl-Z is not read, and its answer is empty.
    EXPECT_EQ(Take(olm_settings_value(file.data(), file.size(), "fps_limit", 9, &found, &size), size), "");
    EXPECT_EQ(found, 0);

    int error = -1;
    const auto changed =
        Take(olm_settings_with_value(file.data(), file.size(), "rcas", 4, "1", 1, &error, &size), size);
    EXPECT_EQ(error, 0);
    // Compared as raw bytes and not through EncodeUtf8, because a whole file crosses in its own
    // encoding.
    EXPECT_EQ(changed, WithIniValue(file, L"rcas", L"1").bytes);
    // The first 13 bytes are the 5 of the comment line and the 8 of RCAS = 1: the key's capitals
    // and the spaces around the sign stay, and the value alone is new.
    EXPECT_EQ(changed.substr(0, 13), std::string("# a\r\nRCAS = 1"));
}

TEST(Rulebook, AChangeThatCannotBeMadeSaysWhyByNumberAndInWords) {
    struct Case {
        std::string file;
        std::string key;
        std::string value;
        int error;
        IniEditError core;
    };
    // Made with a count, since the text is full of NULs. It is split before the 1 because \01
    // would be read as one octal escape, which would lose a byte.
    const std::string utf16(
        "\xff\xfer\0=\0"
        "1\0",
        8);
    // A key may not hold an equals sign, which would move the place where the value starts, nor a
    // value begin with a space, which reading would take away. The last row is the twin that goes
    // through.
    for (const auto& row : std::vector<Case>{{"rcas=0\r\n", "a=b", "1", 1, IniEditError::BadKey},
                                             {"rcas=0\r\n", "rcas", " 1", 2, IniEditError::BadValue},
                                             {utf16, "rcas", "1", 3, IniEditError::Utf16File},
                                             {"rcas=0\r\n", "rcas", "1", 0, IniEditError::None}}) {
        int error = -1;
        std::size_t size = 0;
        const auto bytes =
            Take(olm_settings_with_value(row.file.data(), row.file.size(), row.key.data(), row.key.size(),
                                         row.value.data(), row.value.size(), &error, &size),
                 size);
        EXPECT_EQ(error, row.error) << row.key;
        // A failed change hands back the file untouched, so a caller that writes the bytes anyway
        // loses nothing. The row that works is left out, since its bytes do change.
        if (row.error != 0) {
            EXPECT_EQ(bytes, row.file) << "the file as it was";
        }
        // The number from the first call is passed on as it came, so this checks that both
        // functions give the numbers the same meaning as the core.
        EXPECT_EQ(Take(olm_settings_edit_failure(error, row.key.data(), row.key.size(), row.value.data(),
                                                 row.value.size(), &size),
                       size),
                  EncodeUtf8(IniEditFailureText(row.core, DecodeUtf8Lossy(row.key), DecodeUtf8Lossy(row.value))));
    }
}

TEST(Rulebook, AFileTheGameCannotReadIsNamedAndConverted) {
    const std::string bom = "\xef\xbb\xbfrcas=0\r\n";
    // UTF-16 without a mark at the front: eight characters in 16 bytes, told by the bytes
    // themselves. As above, the literal is split so that the digit 0 does not join the escape
    // before it.
    const std::string utf16(
        "r\0c\0a\0s\0=\0"
        "0\0\r\0\n\0",
        16);
    const std::string odd("\xff\xfe\x00\xd8", 4);  // a mark, then half of a pair
    // The answers are 2 for a UTF-8 mark, 1 for UTF-16 and 0 for a file the game can read; the
    // notice in a later test takes the same numbers.
    EXPECT_EQ(olm_settings_problem(bom.data(), bom.size()), 2);
    EXPECT_EQ(olm_settings_problem(utf16.data(), utf16.size()), 1);
    EXPECT_EQ(olm_settings_problem("rcas=0\r\n", 8), 0);
    int done = -1;
    std::size_t size = 0;
    // The mark sticks to the first key, so the game does not know that key, and this names the one
    // it loses. Without a mark the answer is empty and done is 0.
    EXPECT_EQ(Take(olm_key_hidden_by_bom(bom.data(), bom.size(), &done, &size), size), "rcas");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Take(olm_key_hidden_by_bom("rcas=0", 6, &done, &size), size), "");
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Take(olm_settings_converted(utf16.data(), utf16.size(), &done, &size), size), "rcas=0\r\n");
    EXPECT_EQ(done, 1);
    // Half a pair stands for no character, so there is no faithful conversion: the bytes come back
    // as they were, with done at 0, and nothing is replaced by a guess.
    EXPECT_EQ(Take(olm_settings_converted(odd.data(), odd.size(), &done, &size), size), odd);
    EXPECT_EQ(done, 0);
}

TEST(Rulebook, TheFiveSettingsAndTheirWordsAreTheCores) {
    std::size_t size = 0;
    const auto choices = Take(olm_setting_choices(&size), size);
    std::string expected;
    // Builds the expected table a line at a time: key, label, default, offered values and
    // explanation with tabs between them, and commas between the offered values.
    for (const auto& setting : SettingChoices()) {
        std::wstring offered;
        for (std::size_t i = 0; i < setting.offeredCount; ++i) {
            offered += (i == 0 ? L"" : L",") + std::wstring(setting.offered[i]);
        }
        expected += EncodeUtf8(std::wstring(setting.key) + L"\t" + setting.label + L"\t" + setting.defaultValue +
                               L"\t" + offered + L"\t" + setting.explanation + L"\n");
    }
    EXPECT_EQ(choices, expected);
    // The tip below is compared with this first entry, so fps_limit has to stay at the head of the
    // core's list.
    const auto& fps = SettingChoices()[0];
    // The answer is the core's spelling of the key, whatever capitals the question had; an unknown
    // key gives an empty text.
    EXPECT_EQ(Take(olm_setting_key("FPS_Limit", 9, &size), size), "fps_limit");
    EXPECT_EQ(Take(olm_setting_key("volumen", 7, &size), size), "");
    // 45 is not among the offered values, so the note tells what the game does with it.
    EXPECT_EQ(Take(olm_value_note("fps_limit", 9, "45", 2, 1, &size), size), "en el archivo; el juego usa 60");
    EXPECT_EQ(Take(olm_setting_tip("fps_limit", 9, &size), size), EncodeUtf8(SettingTip(fps)));
    // 13107200 / 1048576 is 12.5, written with a decimal comma as Spanish does.
    EXPECT_EQ(Take(olm_size_text(13107200, &size), size), "12,5 MB");
    EXPECT_EQ(Take(olm_check_progress_text(1, 2, 1024, 2048, &size), size),
              EncodeUtf8(CheckProgressText({1, 2, 1024, 2048})));
    // The three labels get a mark on different letters, G, N and C. The last label comes in
    // without a line end and goes out with one.
    EXPECT_EQ(Take(olm_with_access_keys("Guardar\nNo guardar\nCancelar", 27, &size), size),
              "&Guardar\n&No guardar\n&Cancelar\n");
}

TEST(Rulebook, AnExitCodeCrossesWholeAndComesBackInTheCoresWords) {
    std::size_t size = 0;
    // Several of these have the top bit set and would turn negative in a signed int; they have to
    // cross as unsigned to reach the core unchanged.
    for (const ExitCode code : {0U, 1U, 0xFFFFFFFFU, 0xC0000005U, 0xC0000135U, 0xE06D7363U, 0xD0000000U}) {
        EXPECT_EQ(Take(olm_exit_code_line(code, &size), size), EncodeUtf8(ExitCodeLine(code))) << code;
        // The interface answers with an int, so it is compared with 1 before it is set beside the
        // core's bool.
        EXPECT_EQ(olm_is_crash_code(code) == 1, IsCrashExitCode(code)) << code;
        EXPECT_EQ(olm_is_start_crash_code(code) == 1, IsStartCrashCode(code)) << code;
    }
    EXPECT_EQ(Take(olm_start_crash_line(0xC0000135U, &size), size), EncodeUtf8(StartCrashLine(0xC0000135U)));
}

TEST(Rulebook, ALocksNameIsTheCoresForTheFolderAndItsIdentity) {
    std::size_t size = 0;
    const std::string folder = "C:\\Juegos\\A\xc3\xb1o";
    const std::string identity = "2864434397:281474976710656";
    const std::wstring wide = DecodeUtf8Lossy(folder);
    // The first number picks the name: 0 for the settings window's lock, 1 for the engine's, and 2
    // for the engine's with the announcement suffix. A null identity stands for none, which is
    // nullopt in the core.
    EXPECT_EQ(Take(olm_lock_name(0, folder.data(), folder.size(), identity.data(), identity.size(), &size), size),
              EncodeUtf8(FolderLockName(kSettingsWindowLockPrefix, wide, DecodeUtf8Lossy(identity))));
    EXPECT_EQ(Take(olm_lock_name(1, folder.data(), folder.size(), nullptr, 0, &size), size),
              EncodeUtf8(FolderLockName(kEngineLockPrefix, wide, std::nullopt)));
    EXPECT_EQ(Take(olm_lock_name(2, folder.data(), folder.size(), nullptr, 0, &size), size),
              EncodeUtf8(FolderLockName(kEngineLockPrefix, wide, std::nullopt) + kEngineAnnouncementSuffix));
    // The lock the program takes is the same name in the session's namespace.
    FakeHostServices host;
    // The names above come without the session's namespace, so a caller has to put it in front to
    // meet the program's own lock. With this bare host the core finds no identity for the folder,
    // hence the nullopt.
    EXPECT_EQ(EngineRunLockName(host, wide),
              std::wstring(kSessionNamespace) + FolderLockName(kEngineLockPrefix, FolderToStandIn(wide), std::nullopt));
    EXPECT_EQ(Take(olm_session_namespace(&size), size), EncodeUtf8(kSessionNamespace));
    unsigned step = 0;
    // The whole wait is the return value and the step goes out through the pointer; a caller with
    // no use for the step may pass null.
    EXPECT_EQ(olm_first_window_wait(&step), kWaitForFirstWindowMs);
    EXPECT_EQ(step, kWaitStepMs);
    EXPECT_EQ(olm_first_window_wait(nullptr), kWaitForFirstWindowMs);
    // On Windows a bare Y: means the current folder of that drive, so the backslash is added to
    // mean its root. A longer path is left alone.
    EXPECT_EQ(Take(olm_lock_place("Y:", 2, &size), size), "Y:\\");
    EXPECT_EQ(Take(olm_lock_place("Y:\\Juego", 8, &size), size), "Y:\\Juego");
}

TEST(Rulebook, TheNoticeThePlayQuestionAndTheOutcomeAreTheCores) {
    std::size_t size = 0;
    EXPECT_EQ(Take(olm_settings_notice(1, 0, 0, &size), size),
              EncodeUtf8(SettingsNoticeText(FileProblem::Utf16, false, false)));
    EXPECT_EQ(Take(olm_settings_notice(0, 1, 0, &size), size),
              EncodeUtf8(SettingsNoticeText(FileProblem::None, true, false)));
    EXPECT_EQ(Take(olm_settings_notice(0, 0, 0, &size), size), "");
    const std::string bom =
        "\xef\xbb\xbf"
        "anisotropy=16\r\n";
    // The question comes first, then the choices on lines of their own, with no line end after the
    // last.
    std::wstring expected = PlayQuestionText(FileProblem::Bom, bom);
    for (const auto* choice : PlayChoices(FileProblem::Bom)) {
        expected += std::wstring(L"\n") + choice;
    }
    EXPECT_EQ(Take(olm_play_question(bom.data(), bom.size(), &size), size), EncodeUtf8(expected));
    // The file's first key stands behind the byte order mark, so the question can name the setting
    // that would be lost.
    EXPECT_NE(expected.find(L"\u00ABanisotropy\u00BB"), std::wstring::npos);
    // Runs the five codes with and without a start, and with and without words about the files: 20
    // outcomes set beside the core's.
    for (const bool neverStarted : {false, true}) {
        for (const ExitCode code : {0U, 1U, 3U, 0xC0000135U, 0xC06D007EU}) {
            EXPECT_EQ(olm_outcome_names_files(code, neverStarted) == 1, OutcomeNamesFiles(code, neverStarted));
            EXPECT_EQ(olm_is_dll_start_failure(code) == 1, IsDllStartFailure(code));
            for (const std::string files : {"Falta x", ""}) {
                EXPECT_EQ(Take(olm_game_outcome(code, neverStarted, files.data(), files.size(), "Sombra", 6, "Falta y.",
                                                8, &size),
                               size),
                          EncodeUtf8(GameOutcomeText(code, neverStarted, DecodeUtf8Lossy(files), L"Sombra", L"Falta y.")))
                    << code;
            }
        }
    }
}

// The caller's files for olm_what_windows_lacks: a map of paths (as the core writes them) and bytes.
struct CallerFiles {
    std::map<std::string, std::string> files;
    int reads = 0;

    // Static, because a C callback carries no object: the context pointer brings back the
    // CallerFiles. The path is built from its count, so no closing NUL is expected.
    static int IsFile(void* context, const char* path, std::size_t size) {
        return static_cast<CallerFiles*>(context)->files.count(std::string(path, size)) != 0 ? 1 : 0;
    }
    // Answers 0 for a path it lacks and leaves the buffer and the count alone. Otherwise it
    // answers 1 and tells how many bytes it gave, which may be fewer than asked.
    static int Read(void* context, const char* path, std::size_t size, std::uint64_t offset, std::size_t count,
                    char* buffer, std::size_t* got) {
        auto& self = *static_cast<CallerFiles*>(context);
        ++self.reads;
        const auto found = self.files.find(std::string(path, size));
        if (found == self.files.end()) {
            return 0;
        }
        // At or past the end there are 0 bytes, still a good read. The check comes first because
        // substr throws when the offset is beyond the end, and an exception has no place in a C
        // callback. With 10 bytes, an offset of 8 and a count of 4 give 2.
        const auto part = offset >= found->second.size() ? std::string()
                                                         : found->second.substr(static_cast<std::size_t>(offset), count);
        std::memcpy(buffer, part.data(), part.size());
        *got = part.size();
        return 1;
    }
};

TEST(Rulebook, WhatWindowsLacksIsFoundThroughTheCallersFilesAsTheCoreFindsIt) {
    for (const bool there : {false, true}) {
        SCOPED_TRACE(there ? "the runtime there" : "the runtime missing");
        CallerFiles caller;
        // The engine asks VCRUNTIME140.dll for memcpy, and the DLL built below exports that very
        // name, so in the second round nothing is lacking.
        caller.files["C:\\Juego\\bin\\olm_engine.exe"] =
            testing::BuildPe({kMachineAmd64, false, {{"VCRUNTIME140.dll", {"memcpy"}}}, {}, {}});
        if (there) {
            caller.files["C:\\Windows\\System32\\VCRUNTIME140.dll"] =
                testing::BuildPe({kMachineAmd64, true, {}, {}, {"memcpy"}});
        }
        const std::string folders = "C:\\Juego\nD:\\Herramientas\nC:\\Windows\\System32\nC:\\Windows\\SysWOW64\nC:\\Windows\n";
        std::size_t size = 0;
        int found = 0;
        const auto line = Take(olm_what_windows_lacks(folders.data(), folders.size(), &CallerFiles::IsFile,
                                                      &CallerFiles::Read, &caller, &found, &size),
                               size);
        // Tells whether the engine was found, not whether something is lacking, so it is 1 in both
        // rounds; the empty line is what says all is well.
        EXPECT_EQ(found, 1);
        EXPECT_EQ(line.empty(), there);
        if (!there) {
            // Searching backwards from position 0 can match at the start alone, so this asks how
            // the line begins and leaves the rest of it open.
            EXPECT_EQ(line.rfind("A tu Windows le falta VCRUNTIME140.dll, que viene con \u00ABMicrosoft Visual C++ "
                                 "2015-2022 Redistributable (x64)\u00BB.", 0),
                      0U)
                << line;
        }
        EXPECT_GT(caller.reads, 0);
    }
    // No engine in the folder: nothing to say.
    CallerFiles none;
    std::size_t size = 0;
    // Starts at 1, the other way round from the loop above, so that the 0 has to be written by the
    // call.
    int found = 1;
    EXPECT_EQ(Take(olm_what_windows_lacks("C:\\Juego", 9, &CallerFiles::IsFile, &CallerFiles::Read, &none, &found,
                                          &size),
                   size),
              "");
    EXPECT_EQ(found, 0);
}

TEST(Rulebook, TheRunLogsAreChosenAndShownAsTheCoreDoes) {
    std::size_t size = 0;
    std::string expected;
    for (const auto* name : kRunLogNames) {
        expected += EncodeUtf8(name) + "\n";
    }
    EXPECT_EQ(Take(olm_run_log_names(&size), size), expected);
    // The arrays below have ten places in the order of these names, so a new log name has to be
    // added to them as well.
    ASSERT_EQ(kRunLogNames.size(), 10U);
    // The previous log, the usual one at 5, a numbered one at 7 and one at 5 (a tie the usual one wins).
    const std::uint64_t times[10] = {3, 5, 7, 0, 5, 0, 0, 0, 0, 0};
    const int present[10] = {1, 1, 1, 0, 1, 0, 0, 0, 0, 0};
    // The same logs for the core: where present is 0 the time is nullopt, so a time of 0 in the
    // first array does not mean a very old log.
    const RunLogWriteTimes core{
        3, 5, 7, std::nullopt, 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(olm_last_run_log(times, present, 10), LastRunLogIndex(core));
    // Index 2 has the latest time, 7. Before it come the two logs at 5, indexes 1 and 4, and the
    // next line expects 1, the usual log.
    EXPECT_EQ(olm_last_run_log(times, present, 10), 2U);
    EXPECT_EQ(olm_previous_run_log(times, present, 10, 2), 1);
    const int none[10] = {};
    EXPECT_EQ(olm_last_run_log(times, none, 10), 1U) << "the usual log's name when none is there";
    // The two differ when no log is there: the last one still has a name to show, the one before
    // it has none and gives -1.
    EXPECT_EQ(olm_previous_run_log(times, none, 10, 1), -1);

    // A tail cut inside "ñ": its leftover byte goes, and the rest is UTF-8.
    int utf8 = -1;
    // Four bytes out of a file of 100, so this is a tail and its first byte may be half a letter.
    // Below, 4 of 4 is the whole file: nothing is trimmed from it and the odd byte decides that it
    // is not UTF-8.
    EXPECT_EQ(Take(olm_log_tail_bytes("\xb1x\r\n", 4, 100, &utf8, &size), size), "x\r\n");
    EXPECT_EQ(utf8, 1);
    EXPECT_EQ(Take(olm_log_tail_bytes("caf\xe9", 4, 4, &utf8, &size), size), "caf\xe9");
    EXPECT_EQ(utf8, 0) << "a code page's accent is no UTF-8";
    EXPECT_EQ(Take(olm_log_tail_shown("x\r\ny\r\n", 6, 1, &size), size), EncodeUtf8(LogTailShown(L"x\r\ny\r\n", true)));
    // Year, month, day, hour, minute and second, the order in which LocalTime takes them; null in
    // place of the array means the time is not known.
    const int written[6] = {2026, 12, 15, 18, 4, 9};
    // The answer is the title on the first line and the shown text after it, so a caller splits it
    // at the first line end.
    EXPECT_EQ(Take(olm_run_log_view(0, 1, "x\ny\n", 4, 1, written, &size), size),
              EncodeUtf8(RunLogTitle(false, LocalTime{2026, 12, 15, 18, 4, 9}) + L"\n" +
                         RunLogShownText(false, true, L"x\ny\n")));
    EXPECT_EQ(Take(olm_run_log_view(1, 0, nullptr, 0, 0, nullptr, &size), size),
              EncodeUtf8(RunLogTitle(true, std::nullopt) + L"\n" + RunLogShownText(true, false, L"")));
}

TEST(Rulebook, AReportMadeOfItsPartsIsTheCoresReport) {
    const Report report;
    ASSERT_NE(report.made, nullptr);
    const auto set = [&report](std::string_view name, std::string_view value) { report.Set(name, value); };
    const std::string settings = "fps_limit=45\r\nanisotropy=16\r\n";
    const std::string list = "# 1 a.dat\n" + std::string(64, 'a') + "  a.dat\n";
    set("game",
        "La Sombra del \xc3\x91"
        "and\xc3\xba");
    set("version", "1.2.0");
    set("identifier", "com.estudio.sombra");
    set("windows", "Windows 10.0, compilaci\xc3\xb3n 19045");
    set("folder", "C:\\Users\\Ana\\Juegos\\Sombra");
    set("now", "2026 12 16 10 42 7");
    set("settings", settings);
    set("last_log_title", "Registro de la \xc3\xbaltima partida (15/12/2026 18:04:09):");
    set("last_log_text", "hola");
    set("error_log_unreadable", "1");
    set("file_list", list);
    set("quick_problems", "M a.dat\n");
    set("names", "P C:\\Users\\Ana\nA Ana\n");
    set("no such part", "passed over");

    // From here the same report is put together by hand for the core. A part set by name above has
    // its match in these fields, so a new part needs both.
    const ReportFacts facts{
        L"La Sombra del \u00D1and\u00FA", L"1.2.0", L"com.estudio.sombra", std::nullopt, std::nullopt, {}, {}, {}};
    ReportMaterial m;
    m.now = {2026, 12, 16, 10, 42, 7};
    m.windowsVersion = L"Windows 10.0, compilaci\u00F3n 19045";
    m.folder = L"C:\\Users\\Ana\\Juegos\\Sombra";
    // The size is that of the text itself, which says that this is the whole file and not its end.
    m.settingsTail = FileTail{settings, settings.size()};
    // The one settings part feeds two fields: the file as it is, and the values the engine would
    // get from it.
    m.engineValues = EngineSettingValuesIn(settings);
    m.lastLog.title = L"Registro de la \u00FAltima partida (15/12/2026 18:04:09):";
    m.lastLog.text = L"hola";
    // The log is said to exist but gets no content here, which is what the part
    // error_log_unreadable stands for.
    m.errorLogExists = true;
    m.files = ParseFileList(list);
    m.quickProblems = {{L"a.dat", true}};
    m.names = {{L"C:\\Users\\Ana"}, L"Ana", std::nullopt};
    std::size_t size = 0;
    const auto text = Take(olm_report_text(report.made.get(), &size), size);
    EXPECT_EQ(text, EncodeUtf8(SupportReportTextOf(facts, m)));
    // What the engine gets, the headings without the title's colon, and no one named.
    EXPECT_NE(text.find("KEST_ANISOTROPY=16\nKEST_FRAMES_AHEAD=1\nKEST_ASYNC_SHADERS=1\nKEST_FPS_LIMIT=60\n"),
              std::string::npos);
    EXPECT_NE(text.find("== Registro de la \xc3\xbaltima partida (15/12/2026 18:04:09) ==\nhola"), std::string::npos);
    EXPECT_NE(text.find("== Registro de la partida anterior ==\nNo hay registro de la partida anterior."),
              std::string::npos);
    EXPECT_NE(text.find("(olm_launcher_error.log) ==\nNo se pudo leer."), std::string::npos);
    // The name came in with the folder and with the names part; neither place may leave it in the
    // text.
    EXPECT_EQ(text.find("Ana"), std::string::npos);
    // Windows allows no colon in a file name, so the one in the title becomes a hyphen and the
    // time is written 10-42. The seconds are dropped.
    EXPECT_EQ(Take(olm_report_file_name("A: B", 4, "2026 12 16 10 42 7", 18, &size), size),
              "Informe de A- B 2026-12-16 10-42.txt");
    EXPECT_EQ(Take(olm_report_copy_name("Informe.txt", 11, 1, &size), size), "Informe.txt");
    EXPECT_EQ(Take(olm_report_copy_name("Informe.txt", 11, 2, &size), size), "Informe (2).txt");
    // Copy 1 has the plain name and copy 2 a number; past the last copy the answer is empty, which
    // tells the caller to stop trying names.
    EXPECT_EQ(Take(olm_report_copy_name("Informe.txt", 11, kReportCopies + 1, &size), size), "");
    // What goes to disk gets a byte order mark in front and CRLF line ends, while the two bytes of
    // the letter pass unchanged.
    EXPECT_EQ(Take(olm_report_bytes("a\n\xc3\xb1", 4, &size), size),
              "\xef\xbb\xbf"
              "a\r\n\xc3\xb1");
    // A null report is taken by both calls, so a caller need not check whether making one worked
    // before setting or freeing it.
    olm_report_set(nullptr, "game", 4, "x", 1);
    olm_report_free(nullptr);
}

TEST(Rulebook, TheFilesAReleaseNamesAreChosenAndShownAsTheCoreDoes) {
    const std::string named = "user/logs/*.log;motor.txt;../fuera/*.log";
    std::size_t size = 0;
    // Each folder once, the game's own as an empty line; one outside the game's is never named.
    EXPECT_EQ(Take(olm_report_file_folders(named.data(), named.size(), &size), size), "user\\logs\n\n");
    // A line gives folder, name and kind with tabs between them: f for a file, d for a folder, l
    // for a link. A line that starts with a tab is in the game's own folder. The first two are out
    // of order on purpose of the check below.
    const std::string listing =
        "user\\logs\tb.log\tf\nuser\\logs\ta.log\tf\nuser\\logs\tviejo.log\td\nuser\\logs\tenlace.log\tl\n"
        "\tmotor.txt\tf\n\tolm.ini\tf\nmalformed line\n";
    // Folders and links stay out although their names match, olm.ini because no pattern names it,
    // and the malformed line is passed over. Within a folder the files come sorted, a.log before
    // b.log.
    EXPECT_EQ(Take(olm_report_files_chosen(named.data(), named.size(), listing.data(), listing.size(), &size), size),
              "user\\logs\\a.log\nuser\\logs\\b.log\nmotor.txt\n");
    EXPECT_EQ(olm_report_file_shown(), kReportFileShown);

    const Report report;
    ASSERT_NE(report.made, nullptr);
    // A studio_file value is the path, the file's full size and its last bytes, with NULs between
    // them, since a text may hold any other mark. Setting it twice adds a second file and does not
    // replace the first. A path alone stands for a file that could not be read.
    const auto set = [&report](std::string_view name, std::string_view value) { report.Set(name, value); };
    set("report_files", named);
    set("studio_file", std::string("user\\logs\\a.log") + '\0' + "900" + '\0' + "el final\n");
    set("studio_file", "motor.txt");
    const auto text = Take(olm_report_text(report.made.get(), &size), size);
    ReportFacts facts{L"", L"", L"", std::nullopt, std::nullopt, {}, {}, {}};
    facts.reportFiles = L"user/logs/*.log;motor.txt;../fuera/*.log";
    ReportMaterial m;
    // 900 is the size of the whole file and the text is its end; nullopt is the file that could
    // not be read, which still gets its heading.
    m.studioFiles = {{L"user\\logs\\a.log", FileTail{"el final\n", 900}}, {L"motor.txt", std::nullopt}};
    EXPECT_EQ(text, EncodeUtf8(SupportReportTextOf(facts, m)));
    EXPECT_NE(text.find("--- user\\logs\\a.log ---\n"), std::string::npos);
    EXPECT_NE(text.find("--- motor.txt ---\nNo se pudo leer."), std::string::npos);

    const std::string record = "# r\n2027-01-03 10:42:07\t2027-01-03 10:42:09\tacceso directo\t0xC0000005\tgame_last_run.log\t"
                               "motor.dll+0x1372\tolm_engine 2027-01-03 10-42-07.dmp\n";
    // The dump is the last field of the record's line, a bare file name, and comes back with its
    // crash folder in front. An empty record gives an empty answer.
    EXPECT_EQ(Take(olm_last_run_dump(record.data(), record.size(), &size), size),
              "crash\\olm_engine 2027-01-03 10-42-07.dmp");
    EXPECT_EQ(Take(olm_last_run_dump("", 0, &size), size), "");
    EXPECT_EQ(Take(olm_report_saved_text("C:\\I.txt", 8, "", 0, "C:\\d.dmp", 8, &size), size),
              EncodeUtf8(ReportSavedText(L"C:\\I.txt", L"", std::wstring(L"C:\\d.dmp"))));
}

TEST(Rulebook, TheListsCrossWholeWhateverAValueHolds) {
    // An odd value with the fields' own marks, a tab and a Latin-1 byte in it; the other keys missing.
    const std::string file = "fps_limit=4,5:\t6\xe9\r\n";
    std::size_t size = 0;
    for (const bool keeping : {false, true}) {
        SCOPED_TRACE(keeping ? "with the player's choices kept" : "as the file gives them");
        // Kept: an offered value, and one no list offers, which gets an item of its own.
        const std::string kept = keeping ? "anisotropy=2\nrcas=7\n" : "";
        const auto text = Take(olm_setting_lists(file.data(), file.size(), kept.data(), kept.size(), &size), size);
        const auto keep = rulebook::SettingValuesOf(kept);
        std::string expected;
        // A field is its length in bytes, a colon, the value and a comma. A reader goes by the
        // length, so commas, colons and tabs inside a value cannot split it.
        const auto field = [&expected](const std::string& value) {
            expected += std::to_string(value.size()) + ":" + value + ",";
        };
        for (const auto& setting : SettingChoices()) {
            const auto found = FindIniValueIn(file, setting.key);
            const auto list = SettingListKeeping(setting, found, keep);
            field(EncodeUtf8(setting.key));
            // Two places are sent: the item to show with the kept choices, then the one the file
            // alone would give. Side by side they tell whether a kept choice differs from the
            // file.
            field(std::to_string(list.chosen));
            field(std::to_string(SettingListOf(setting, found).chosen));
            field(std::to_string(list.items.size()));
            for (const auto& item : list.items) {
                field(EncodeUtf8(item.value));
                field(EncodeUtf8(item.text));
            }
        }
        EXPECT_EQ(text, expected);
        // The file's odd value becomes a third item after 30 and 60 and is the chosen one, index 2
        // counting from 0. Its length is 8 because the Latin-1 letter takes two bytes in UTF-8.
        // Nothing kept touches fps_limit, so both rounds start alike.
        EXPECT_EQ(text.rfind("9:fps_limit,1:2,1:2,1:3,2:30,2:30,2:60,2:60,8:4,5:\t6\xc3\xa9,", 0), 0U) << text;
        // rcas: the kept 7 chosen, the file's own (the default, 1) at its place, among three items.
        EXPECT_EQ(text.find("4:rcas,1:2,1:1,1:3,") != std::string::npos, keeping) << text;
    }
}

// What changed is what was chosen at another value than the file gave, whatever the order.
TEST(Rulebook, AChangeIsAValueChosenOtherThanTheFilesOwn) {
    std::size_t size = 0;
    // A line is split at its first equals sign, so the value of anisotropy is a=b; it is the same
    // on both sides and must not show up as a change.
    const std::string loaded = "fps_limit=60\nrcas=1\nanisotropy=a=b\n";
    const std::string chosen = "rcas=1\nfps_limit=30\nanisotropy=a=b\nframes_queued=2\n";
    // fps_limit went from 60 to 30, and frames_queued counts as changed because the loaded list
    // lacks it. rcas moved to another line with the same value and stays out.
    EXPECT_EQ(Take(olm_setting_changes(loaded.data(), loaded.size(), chosen.data(), chosen.size(), &size), size),
              "fps_limit=30\nframes_queued=2\n");
    EXPECT_EQ(Take(olm_setting_changes(loaded.data(), loaded.size(), loaded.data(), loaded.size(), &size), size), "");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The Python window's workers tell the same ledger through the interface: the numbers cross
// whole, what was found comes back in the list's order, and a null ledger is harmless.
TEST(Rulebook, ACheckLedgerCrossesAsTheCoresLedger) {
    // 2 stands for a disk without a seek penalty, which may have several workers; the other two
    // numbers give a single one.
    EXPECT_EQ(olm_check_workers(2, 8), CheckWorkers(DiskSeeks::NoPenalty, 8));
    EXPECT_EQ(olm_check_workers(1, 8), 1U);
    EXPECT_EQ(olm_check_workers(0, 8), 1U);
    // The middle size is the largest a signed 64-bit number can hold, so the total passes that by
    // 12 and comes out right only if it is counted unsigned.
    const std::uint64_t sizes[] = {5, 0x7FFFFFFFFFFFFFFFULL, 7};
    olm_check* check = olm_check_new(sizes, 3);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(olm_check_take(check), 0);
    EXPECT_EQ(olm_check_take(check), 1);
    EXPECT_EQ(olm_check_take(check), 2);
    // Files are handed out by index in order, and -1 tells a worker that none is left. It cannot
    // be 0, which is the first file.
    EXPECT_EQ(olm_check_take(check), -1);
    olm_check_advance(check, 0, 0, 5);
    // File 0 has told its 5 bytes already, and finishing says so; files 2 and 1 told none. The
    // last number is the outcome: 3 comes back as C, 2 as M, and 1 is no problem.
    olm_check_finish(check, 0, 5, 3);
    olm_check_finish(check, 2, 0, 2);
    olm_check_finish(check, 1, 0, 1);
    std::uint64_t figures[4] = {};
    olm_check_progress(check, figures);
    EXPECT_EQ(figures[0], 3U);
    EXPECT_EQ(figures[1], 3U);
    // The bytes done reach the total exactly, so finishing a file adds just what had not been told
    // before: nothing for file 0, everything for the other two.
    EXPECT_EQ(figures[2], figures[3]);
    EXPECT_EQ(figures[3], 0x7FFFFFFFFFFFFFFFULL + 12);
    std::size_t size = 0;
    EXPECT_EQ(Take(olm_check_problems(check, &size), size), "C 0\nM 2\n");
    olm_check_stop(check);
    olm_check_free(check);
    olm_check_stop(nullptr);
    EXPECT_EQ(olm_check_take(nullptr), -1);
    olm_check_progress(nullptr, figures);
    // The array still held 3 from the real ledger, so the 0 shows that a null one clears the
    // figures and does not leave the old ones.
    EXPECT_EQ(figures[1], 0U);
    EXPECT_EQ(Take(olm_check_problems(nullptr, &size), size), "");
    olm_check_free(nullptr);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(Rulebook, AGameThatCannotStartAndWindowsVersionAreSaidInTheCoresWords) {
    std::size_t size = 0;
    const std::string folder = "C:\\Juegos\\A\xc3\xb1o";
    // 0 asks for the text about a missing program and 1 for the one about a failed start; both
    // take the path as UTF-8.
    EXPECT_EQ(Take(olm_game_start_failure(0, folder.data(), folder.size(), &size), size),
              EncodeUtf8(GameProgramMissingText(DecodeUtf8Lossy(folder))));
    EXPECT_EQ(Take(olm_game_start_failure(1, folder.data(), folder.size(), &size), size),
              EncodeUtf8(GameStartFailedText(DecodeUtf8Lossy(folder))));
    // This text adds the program's name by itself, so it is given the folder; the next one repeats
    // what it is given, so it needs the program's full path.
    EXPECT_EQ(GameProgramMissingText(L"C:\\J"), L"No se encontró Velmora.exe en C:\\J.");
    EXPECT_EQ(GameStartFailedText(L"C:\\J\\Velmora.exe"), L"No se pudo iniciar C:\\J\\Velmora.exe.");
    EXPECT_EQ(Take(olm_windows_version_text(10, 0, 19045, &size), size), "Windows 10.0, compilaci\xc3\xb3n 19045");
    // The default file the Python window makes a missing one from is the build's, whole.
    EXPECT_EQ(Take(olm_default_settings_file(&size), size), std::string(kDefaultSettingsFile));
}

}  // namespace
}  // namespace velmora
