/*
 * Lays out a pretend game folder with its checksum list in a fake host, breaks it in one chosen
 * way, and compares the words the player would read with the expected ones. LayOut writes the list
 * and the files so that they agree, and a test then removes or alters a file, so the order is lay
 * out first, break second. The parsing tests work on text alone. The others go through the quick
 * check, which looks at presence and size, or the full check, which also hashes and reports its
 * progress. The messages are then followed to where they appear: the box for a missing engine, the
 * crash box and the settings window's outcome line.
 */
#include "engine/installation_check.h"
#include "engine/full_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <string>
#include <vector>

#include "engine/crash_report.h"
#include "engine/engine_run.h"
#include "fake_host_services.h"
#include "host/utf8_text.h"
#include "shared_table.h"
#include "window/settings_window_model.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kDir = L"C:\\Juegos\\Sombra";
// Sixty-four hexadecimal digits, the length of a SHA-256 in text. It has the right form but
// belongs to no content here, so it serves where the digest is only parsed or the file is never
// hashed.
const std::string kHash(64, 'a');

// One entry of the list as the packaging writes it (the digest the fake host computes, or any).
std::string Entry(const std::string& path, std::size_t size, const std::string& digest = kHash) {
    // Two lines make one entry: the size in a comment, then the line sha256sum itself reads.
    // Entry("a.dat", 1) gives "# 1 a.dat" and then the digest, two blanks and "a.dat". The path
    // stands in both lines, and the parser wants them to be equal.
    return "# " + std::to_string(size) + " " + path + "\n" + digest + "  " + path + "\n";
}

// A game folder whose list names `files` (path, bytes); each is laid out as listed.
void LayOut(FakeHostServices& host, const std::vector<std::pair<std::string, std::string>>& files) {
    // A comment that gives no size. It must not be counted among the lines that are not game
    // files, or the checks that expect an empty text would fail.
    std::string list = "# Los archivos del juego: sha256sum -c olm_files.sha256 los comprueba.\n";
    for (const auto& [path, bytes] : files) {
        // Size and digest are both taken from the bytes laid out, so a fresh folder passes the
        // quick and the full check until a test changes something.
        list += Entry(path, bytes.size(), FakeHostServices::DigestOf(bytes));
        // Widened byte by byte, which is right for ASCII paths only; a path with accents would
        // need decoding from UTF-8 first.
        std::wstring windows(path.begin(), path.end());
        // The list separates folders with '/', the host's paths with '\\': bin/olm_engine.exe is
        // stored as bin\olm_engine.exe under kDir.
        for (auto& c : windows) {
            c = c == L'/' ? L'\\' : c;
        }
        // The fake is told of the contents and of the path's existence separately, so a file has
        // to be entered in both places to look whole.
        host.AddFile(kDir + L"\\" + windows, bytes);
        host.existingPaths.insert(kDir + L"\\" + windows);
    }
    host.AddFile(kDir + L"\\olm_files.sha256", list);
    host.existingPaths.insert(kDir + L"\\olm_files.sha256");
}

// Takes the path relative to kDir and with backslashes, as the messages show it. Both records are
// erased, while the list keeps its entry: that difference is what makes the file a missing one.
// Erasing a path that was not there does nothing.
void Remove(FakeHostServices& host, const std::wstring& relative) {
    host.existingPaths.erase(kDir + L"\\" + relative);
    host.files.erase(kDir + L"\\" + relative);
}

// Nothing is laid out here: the parser works from the text alone, so sizes and digests come back
// as written, whether or not such files exist. Good entries stand before, between and after the
// odd lines, which shows that a line passed over does not spoil the next one.
TEST(FileList, EachEntryIsItsSizeCommentAndItsChecksumLine) {
    const std::string list = "# Los archivos del juego.\r\n" + Entry("bin/olm_engine.exe", 10) +
                             // Accents, spaces and folders, as UTF-8; the line ends of either system.
                             "# 7 datos/mazmorra \xc3\xb1/sala 1.dat\r\n" + kHash +
                             "  datos/mazmorra \xc3\xb1/sala 1.dat\r\n" +
                             // Passed over: a checksum without its size, a size without its checksum, a
                             // checksum of another path, a checksum that is no checksum.
                             kHash + "  sin_talla.dat\n" + "# 3 sola.dat\n" + "# 4 uno.dat\n" + kHash + "  otro.dat\n" +
                             "# 5 malo.dat\n" + std::string(64, 'G') + "  malo.dat\n" + Entry("ultimo.pak", 0);
    // The three are the engine, the accented path and ultimo.pak. The last has size 0, so an empty
    // file is a proper entry and not a missing size.
    const auto files = ParseFileList(list).files;
    ASSERT_EQ(files.size(), 3U);
    EXPECT_EQ(files[0].path, L"bin\\olm_engine.exe");
    EXPECT_EQ(files[0].size, 10U);
    EXPECT_EQ(files[0].sha256, kHash);
    // The two bytes C3 B1 of the list become the single character U+00F1, and the slash a
    // backslash; the blanks inside the path stay.
    EXPECT_EQ(files[1].path, L"datos\\mazmorra \u00f1\\sala 1.dat");
    EXPECT_EQ(files[1].size, 7U);
    EXPECT_EQ(files[2].path, L"ultimo.pak");
    EXPECT_EQ(files[2].size, 0U);
}

using testing::EncodeUtf8;

// A cell of the shared table of list lines as the bytes it stands for: \n, \r, \t, \xNN (two
// hexadecimal digits) and {h} for a checksum. Every other character stands for itself.
std::string ListBytes(const std::wstring& cell) {
    // The cell is encoded before its escapes are read, so an accented letter typed in the table
    // becomes its UTF-8 bytes, while \xNN can still put in a single byte that is not valid UTF-8
    // by itself.
    std::string text = EncodeUtf8(cell);
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "{h}") == 0) {
            bytes += kHash;
            // The mark is three characters long: two are skipped here and the loop's own step
            // skips the third. The other escapes count the same way, one less than their length.
            i += 2;
        } else if (text[i] == '\\' && i + 1 < text.size() &&
                   std::string_view("nrt").find(text[i + 1]) != std::string_view::npos) {
            bytes += text[i + 1] == 'n' ? '\n' : text[i + 1] == 'r' ? '\r' : '\t';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2])) != 0 &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 3])) != 0) {
            // The four characters \xc3 become one byte: "c3" read in base 16 is 195, and the cast
            // keeps its bits even where char is signed. A backslash that starts none of the known
            // escapes falls to the last branch and stands for itself.
            bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// Each row has four cells: a name, the list's text with its escapes, the paths expected from it,
// and how many lines count as not being game files.
TEST(FileList, OddLinesReadAsTheSharedTableSays) {
    const auto rows = testing::SharedTableRows(std::string(VELMORA_TEST_DATA_DIR) + "/file_list_lines.txt");
    ASSERT_TRUE(rows.has_value());
    for (const auto& columns : *rows) {
        // Checked before the other cells are used, since a row with fewer cells would be read past
        // its end.
        ASSERT_EQ(columns.size(), 4U) << EncodeUtf8(columns[0]);
        SCOPED_TRACE(EncodeUtf8(columns[0]));
        const auto list = ParseFileList(ListBytes(columns[1]));
        std::wstring read;
        for (const auto& file : list.files) {
            // The paths are joined with '|', which no Windows file name can hold, so one
            // comparison covers how many were read, which ones and in what order: two files give
            // "a.dat|b.dat".
            read += (read.empty() ? L"" : L"|") + file.path;
        }
        EXPECT_EQ(read, columns[2]);
        EXPECT_EQ(list.notGameFiles, std::stoul(columns[3]));
        EXPECT_FALSE(list.cut);
    }
    // A table that was found but holds few rows would let the loop pass having compared next to
    // nothing; this makes that a failure.
    EXPECT_GT(rows->size(), 20U);
}

// A tampered list: what is not the game's own is neither read nor named, and is said once; the
// twin without those lines says nothing of them.
TEST(FileList, LinesThatAreNotTheGamesFilesAreNeverReadAndAreSaidOnce) {
    // Both rounds run the same steps on the same folder, so any difference in the words comes from
    // the added entries.
    for (const bool tampered : {true, false}) {
        SCOPED_TRACE(tampered ? "tampered" : "as packaged");
        FakeHostServices host;
        LayOut(host, {{"bin/olm_engine.exe", "MZ"}});
        if (tampered) {
            // Four ways out of the game's folder: up through "..", a path relative to another
            // drive, a device name and an absolute path. Each entry is two lines of text but is
            // counted once, hence the 4 in the sentence below.
            host.files[kDir + L"\\olm_files.sha256"] +=
                Entry("../fuera/secreto.txt", 7) + Entry("D:x", 1) + Entry("COM1", 1) + Entry("C:/Users/juan/x", 1);
        }
        const auto text = InstallationCheckText(host, kDir);
        const auto line = InstallationCheckLine(host, kDir);
        const std::wstring said =
            L"La lista de archivos tiene 4 líneas que no son archivos del juego; no se han comprobado.";
        // The one real file is whole, so the note is the entire text. In the twin the same call
        // gives an empty text, which means nothing to say.
        EXPECT_EQ(text, tampered ? said : L"");
        EXPECT_EQ(line, tampered ? said : L"");
        // The fake records the calls made to it with their paths, so a listed name that was looked
        // up or opened would show here.
        for (const auto& call : host.calls) {
            EXPECT_EQ(call.find(L"fuera"), std::wstring::npos) << EncodeUtf8(call);
            EXPECT_EQ(call.find(L"COM1"), std::wstring::npos) << EncodeUtf8(call);
            EXPECT_EQ(call.find(L"D:x"), std::wstring::npos) << EncodeUtf8(call);
            EXPECT_EQ(call.find(L"Users"), std::wstring::npos) << EncodeUtf8(call);
        }
        const auto list = ReadFileList(host, kDir);
        ASSERT_TRUE(list.has_value());
        const std::atomic<bool> never{false};
        const auto check = FullCheckFiles(
            host, kDir, list->files, [](const CheckProgress&) {}, never);
        // Only the engine is counted, as the four refused entries are not in the list's files. The
        // note follows the good result after a blank line instead of replacing it.
        EXPECT_EQ(FullCheckText(*list, check),
                  L"Los 1 archivos del juego están bien." + (tampered ? L"\n\n" + said : std::wstring()));
        // A problem and the note together.
        Remove(host, L"bin\\olm_engine.exe");
        // With a file missing as well, the note must neither hide the problem nor be hidden by it.
        EXPECT_EQ(InstallationCheckText(host, kDir).find(said) != std::wstring::npos, tampered);
        EXPECT_NE(InstallationCheckText(host, kDir).find(L"bin\\olm_engine.exe (no está)"), std::wstring::npos);
    }
}

// A list longer than the reader takes is said, and its lines up to the limit are read whole.
TEST(FileList, AListOverTheLimitIsSaidNotSilentlyCut) {
    for (const bool over : {true, false}) {
        SCOPED_TRACE(over ? "over the limit" : "at the limit");
        FakeHostServices host;
        LayOut(host, {{"a.dat", "a"}});
        auto& list = host.files[kDir + L"\\olm_files.sha256"];
        const std::string entry = Entry("b.dat", 1);
        // Comments up to the limit, less the entry at its end, which a cut list loses.
        const std::size_t room = kLongestFileList - list.size() - entry.size();
        list += "#" + std::string(room - 2, ' ') + "\n" + entry;
        if (over) {
            // One byte too many, and an empty line at that. The entry for b.dat still ends exactly
            // at the limit, so both rounds read two files and differ only in the cut mark and its
            // note.
            list += "\n";
        }
        host.AddFile(kDir + L"\\b.dat", "b");
        const auto read = ReadFileList(host, kDir);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->cut, over);
        EXPECT_EQ(read->files.size(), 2U) << "the last whole line is still read";
        EXPECT_EQ(FileListNote(*read).empty(), !over);
        if (over) {
            EXPECT_EQ(FileListNote(*read), kListCutText);
        }
    }
}

// A file grown since the list was made still counts only its listed size: no progress shows more
// bytes done than the total, and the last shows the total.
TEST(FileList, AFullChecksProgressNeverShowsMoreBytesThanItsTotal) {
    // The list gives 4 and 2 bytes, so the total is 6 whatever the files now hold on disk.
    FakeHostServices host;
    LayOut(host, {{"a.dat", "aaaa"}, {"b.dat", "bb"}});
    host.files[kDir + L"\\a.dat"] = std::string(3 * 1024 * 1024, 'a');  // grown well past its 4 bytes
    const auto list = ReadFileList(host, kDir);
    ASSERT_TRUE(list.has_value());
    std::vector<CheckProgress> seen;
    const std::atomic<bool> never{false};
    const auto check = FullCheckFiles(
        host, kDir, list->files, [&seen](const CheckProgress& p) { seen.push_back(p); }, never);
    // The one problem is a.dat, which is no longer as listed; b.dat is untouched.
    ASSERT_EQ(check.problems.size(), 1U);
    ASSERT_GT(seen.size(), 3U);
    for (const auto& p : seen) {
        EXPECT_LE(p.bytesDone, p.bytesTotal);
        EXPECT_EQ(p.bytesTotal, 6U);
    }
    // The three megabytes of a.dat have counted as 4, and b.dat adds its 2.
    EXPECT_EQ(seen.back().bytesDone, 6U);
}

// Pins the arithmetic at its edges, where a plain done * 1000 / total would divide by zero or
// overflow 64 bits. The total has its own edge at the end: two sizes of 2^63 - 1 add up to 2^64 -
// 2, which still fits, and the third would wrap round to a small number if the sum did not stop at
// the largest value.
TEST(FileList, ProgressInThousandthsNeverOverflowsNorPassesTheTotal) {
    // Nothing of nothing counts as finished, 1000, and 3 of 2 is held at 1000. In the fourth row
    // the exact share lies just under 500; dividing the total by 1000 first gives
    // 18446744073709551, which goes 500 times into done. In the last row done * 1000 would not fit
    // in 64 bits.
    const struct {
        std::uint64_t done;
        std::uint64_t total;
        unsigned permille;
    } rows[] = {{0, 0, 1000},
                {1, 2, 500},
                {3, 2, 1000},
                {0x7FFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL, 500},
                {0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL, 1000},
                {1ULL << 60, 1ULL << 61, 500}};
    for (const auto& row : rows) {
        CheckProgress progress;
        progress.bytesDone = row.done;
        progress.bytesTotal = row.total;
        EXPECT_EQ(CheckPermille(progress), row.permille) << row.done << " of " << row.total;
        // Going to thousandths and back must not pass the total either, whatever was lost in
        // rounding.
        EXPECT_LE(BytesAtPermille(row.total, CheckPermille(progress)), row.total);
    }
    EXPECT_EQ(BytesAtPermille(2000, 500), 1000U);
    // Divided first and multiplied after, so that nothing overflows. The price is the remainder:
    // the result is 576460752303423000, which is 488 bytes below the exact half. It errs
    // downwards, never past the total.
    EXPECT_EQ(BytesAtPermille(1ULL << 60, 500), (1ULL << 60) / 1000 * 500);
    // Sizes a list may give whose sum no 64-bit number holds: the total stops at the largest.
    EXPECT_EQ(TotalBytesOf({{L"a", 0x7FFFFFFFFFFFFFFFULL, kHash},
                            {L"b", 0x7FFFFFFFFFFFFFFFULL, kHash},
                            {L"c", 0x7FFFFFFFFFFFFFFFULL, kHash}}),
              0xFFFFFFFFFFFFFFFFULL);
}

// The quick check's full text. It keeps the list's order, has one heading for a single file and
// another for several, and names at most five: with six missing the tail says 1 more, with fifty
// it says 45.
TEST(InstallationCheck, NamesTheMissingAndChangedFilesTheFirstFiveAndHowManyMore) {
    struct Case {
        const char* name;
        int missing;  // how many of the listed files are gone
        int changed;  // how many of the others have another size
        std::wstring words;
    };
    // The advice stands apart after a blank line, and only where there is a problem; the first
    // case expects no text at all.
    const std::wstring advice = std::wstring(L"\n\n") + kGetFilesBackText;
    const Case cases[] = {
        {"nothing wrong", 0, 0, L""},
        {"one file missing", 1, 0, L"Falta o ha cambiado este archivo del juego:\nf00.dat (no está)" + advice},
        {"one file changed", 0, 1, L"Falta o ha cambiado este archivo del juego:\nf00.dat (ha cambiado)" + advice},
        {"five", 3, 2,
         L"Faltan o han cambiado estos archivos del juego:\nf00.dat (no está)\nf01.dat (no está)\nf02.dat (no "
         L"está)\nf03.dat (ha cambiado)\nf04.dat (ha cambiado)" +
             advice},
        {"six", 6, 0,
         L"Faltan o han cambiado estos archivos del juego:\nf00.dat (no está)\nf01.dat (no está)\nf02.dat (no "
         L"está)\nf03.dat (no está)\nf04.dat (no está)\n… y 1 más." +
             advice},
        {"fifty", 50, 0,
         L"Faltan o han cambiado estos archivos del juego:\nf00.dat (no está)\nf01.dat (no está)\nf02.dat (no "
         L"está)\nf03.dat (no está)\nf04.dat (no está)\n… y 45 más." +
             advice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        std::vector<std::pair<std::string, std::string>> files;
        // Sixty files of five bytes each, with numbers padded to two digits: f07.dat, f42.dat.
        // Even the case with fifty missing leaves ten whole ones, which must not be named.
        for (int i = 0; i < 60; ++i) {
            files.emplace_back((i < 10 ? "f0" : "f") + std::to_string(i) + ".dat", "datos");
        }
        LayOut(host, files);
        for (int i = 0; i < c.missing; ++i) {
            Remove(host, std::wstring(files[static_cast<std::size_t>(i)].first.begin(),
                                      files[static_cast<std::size_t>(i)].first.end()));
        }
        // The changed files follow right after the missing ones, so no file is both. With 3 and 2,
        // f00 to f02 are gone and f03 and f04 are changed.
        for (int i = c.missing; i < c.missing + c.changed; ++i) {
            const auto& name = files[static_cast<std::size_t>(i)].first;
            // Eleven bytes instead of the five listed. The quick check compares sizes without
            // hashing, so the length has to differ for it to notice.
            host.files[kDir + L"\\" + std::wstring(name.begin(), name.end())] = "otros datos";
        }
        EXPECT_EQ(InstallationCheckText(host, kDir), c.words);
        // The prefix ends in "\f", which fits the sixty data files but not olm_files.sha256; the
        // list itself has to be read.
        EXPECT_TRUE(host.CallsStartingWith(L"OpenFileForReading " + kDir + L"\\f").empty()) << "no file is read";
    }
}

// No list means that nothing can be said about the files, which is not the same as a problem: the
// text is empty, so a caller adds nothing to its own message.
TEST(InstallationCheck, AFolderWithoutAListCannotBeCheckedAndSaysNothing) {
    FakeHostServices host;
    EXPECT_EQ(InstallationCheckText(host, kDir), L"");
}

// With a list the box names the missing engine and gives the advice for getting files back;
// without one it ends on the plain sentence about reinstalling. datos/nivel.dat is whole and so
// does not appear.
TEST(InstallationCheck, TheNoEngineBoxNamesTheMissingEngineWhereTheFolderHasAList) {
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "with a list" : "without one");
        FakeHostServices host;
        if (listed) {
            LayOut(host, {{"bin/olm_engine.exe", "MZ"}, {"datos/nivel.dat", "nivel"}});
        }
        // In the round without a list nothing was laid out, and this has no effect.
        Remove(host, L"bin\\olm_engine.exe");
        host.arguments = std::vector<std::wstring>{L"Velmora.exe", L"--play"};
        EXPECT_EQ(RunEngineMode(host, kDir + L"\\Velmora.exe", kDir, {}, host.CommandLineArguments()), 1U);
        ASSERT_EQ(host.messageBoxes.size(), 1U);
        const std::wstring expected =
            listed ? std::wstring(
                         L"No se encontro bin\\olm_engine.exe ni olm.exe.\n\nFalta o ha cambiado este archivo "
                         L"del juego:\nbin\\olm_engine.exe (no está)\n\n") +
                         kGetFilesBackText
                   : L"No se encontro bin\\olm_engine.exe ni olm.exe.\n\nReinstala el juego para recuperarlo.";
        EXPECT_EQ(host.messageBoxes[0].text, expected);
    }
}

// The exit code decides whether the files are looked at. The three codes with which Windows
// reports that a program could not load or start its DLLs lead to the check. An access violation
// does not, even though the DLL is missing in that case too, since the game had already been
// running.
TEST(InstallationCheck, TheCrashBoxOfAGameThatCouldNotStartNamesTheMissingDll) {
    struct Case {
        const char* name;
        ExitCode code;
        // False takes the DLL out of the folder while the list still names it.
        bool dllThere;
        bool named;
    };
    const Case cases[] = {
        {"a DLL missing", 0xC0000135U, false, true},           {"the twin, every file whole", 0xC0000135U, true, false},
        {"a DLL of the wrong kind", 0xC000007BU, false, true}, {"a DLL that failed to start", 0xC0000142U, false, true},
        {"a crash while playing", 0xC0000005U, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        LayOut(host, {{"bin/olm_engine.exe", "MZ"}, {"bin/motor_sonido.dll", "MZ sonido"}});
        if (!c.dllThere) {
            Remove(host, L"bin\\motor_sonido.dll");
        }
        // What the engine's process will end with. RunEngine must hand it on unchanged, whatever
        // the box says.
        host.exitCode = c.code;
        host.fromShortcut = true;
        host.answer = BoxAnswer::No;
        EXPECT_EQ(RunEngine(host, L"\"" + kDir + L"\\bin\\olm_engine.exe\"", kDir, kDir + L"\\bin\\olm_engine.exe"),
                  c.code);
        // One box: a question offering the log after a crash, a message where the game never
        // started and so wrote nothing.
        ASSERT_EQ(host.messageBoxes.size(), 1U);
        // The missing file's name, the advice and the word to reinstall come together or not at
        // all.
        EXPECT_EQ(host.messageBoxes[0].text.find(L"bin\\motor_sonido.dll (no está)") != std::wstring::npos, c.named);
        EXPECT_EQ(host.messageBoxes[0].text.find(kGetFilesBackText) != std::wstring::npos, c.named);
        EXPECT_EQ(host.messageBoxes[0].text.find(L"Reinstala el juego") != std::wstring::npos, c.named);
    }
}

// The same findings as the box, squeezed into one line: the first file in the list's order is
// named and the others are only counted. Three gone give one name "y 2 archivos más". The verb
// follows the case as well: "Falta" for one missing, "Ha cambiado" for one changed, which the last
// check asks for with false as the file's second field, and "Faltan o han cambiado" for several.
TEST(InstallationCheck, TheSettingsWindowsOutcomeLineNamesTheMissingFileInOneSentence) {
    struct Case {
        const char* name;
        ExitCode code;
        std::vector<std::wstring> gone;
        std::wstring expected;
    };
    const std::wstring advice = std::wstring(L": ") + kGetFilesBackLineText;
    const Case cases[] = {
        {"every file whole", 0xC0000135U, {}, ExitCodeLine(0xC0000135U)},
        {"a DLL missing",
         0xC0000135U,
         {L"bin\\motor_sonido.dll"},
         StartCrashLine(0xC0000135U) + L" Falta bin\\motor_sonido.dll" + advice},
        {"three gone",
         0xC000007BU,
         {L"bin\\motor_sonido.dll", L"bin\\fisica.dll", L"datos\\nivel.dat"},
         StartCrashLine(0xC000007BU) + L" Faltan o han cambiado bin\\motor_sonido.dll y 2 archivos más" + advice},
        {"a crash while playing says nothing of files",
         0xC0000005U,
         {L"bin\\motor_sonido.dll"},
         ExitCodeLine(0xC0000005U)},
    };
    for (const auto& c : cases) {
        // The order of this list settles which file is named: motor_sonido.dll stands before
        // fisica.dll and nivel.dat.
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        LayOut(host, {{"Velmora.exe", "MZ"},
                      {"bin/olm_engine.exe", "MZ"},
                      {"bin/motor_sonido.dll", "MZ sonido"},
                      {"bin/fisica.dll", "MZ"},
                      {"datos/nivel.dat", "nivel"}});
        for (const auto& gone : c.gone) {
            Remove(host, gone);
        }
        SettingsWindowModel model(host, kDir);
        EXPECT_EQ(model.GameOutcome(c.code), c.expected);
    }
    // One file of another size, in the same sentence.
    EXPECT_EQ(FileProblemsLine({{L"datos\\nivel.dat", false}}), L"Ha cambiado datos\\nivel.dat" + advice);
}

TEST(InstallationCheck, TheFullCheckHashesEveryFileAndFindsOneChangedAtItsOwnSize) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*arrange)(FakeHostServices&);
        std::wstring words;
    };
    // "NIVEL" has the five bytes of "nivel", so its size agrees and only the digest can tell them
    // apart. Where the host offers no hashing, the outcome is a text of its own and not a claim
    // that the files are well.
    const Case cases[] = {
        {"every file well", [](FakeHostServices&) {}, L"Los 3 archivos del juego están bien."},
        {"one changed at its own size", [](FakeHostServices& h) { h.files[kDir + L"\\datos\\nivel.dat"] = "NIVEL"; },
         std::wstring(L"Falta o ha cambiado este archivo del juego:\ndatos\\nivel.dat (ha cambiado)\n\n") +
             kGetFilesBackText},
        {"one missing", [](FakeHostServices& h) { Remove(h, L"bin\\motor_sonido.dll"); },
         std::wstring(L"Falta o ha cambiado este archivo del juego:\nbin\\motor_sonido.dll (no está)\n\n") +
             kGetFilesBackText},
        {"no hashing to be had", [](FakeHostServices& h) { h.hashing = false; }, kNoHashingText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        LayOut(host,
               {{"bin/olm_engine.exe", "MZ"}, {"bin/motor_sonido.dll", "MZ sonido"}, {"datos/nivel.dat", "nivel"}});
        // Done after LayOut, so the list still holds the sizes and digests of the untouched files.
        c.arrange(host);
        const auto files = ReadFileList(host, kDir);
        ASSERT_TRUE(files.has_value());
        // The quick check finds the missing file but not the one changed at its own size, hence at
        // most one problem and not exactly one.
        EXPECT_TRUE(QuickCheckFiles(host, kDir, files->files).size() <= 1U);
        std::vector<CheckProgress> seen;
        const std::atomic<bool> cancelled{false};
        const auto check = FullCheckFiles(
            host, kDir, files->files, [&seen](const CheckProgress& p) { seen.push_back(p); }, cancelled);
        EXPECT_FALSE(check.cancelled);
        EXPECT_EQ(FullCheckText(*files, check), c.words);
        if (!check.hashingUnavailable) {
            ASSERT_FALSE(seen.empty());
            // A missing or changed file counts as done too, with its listed size, so the progress
            // reaches the end in every case that gets as far as hashing.
            EXPECT_EQ(seen.back().filesDone, 3U);
            EXPECT_EQ(seen.back().bytesDone, seen.back().bytesTotal);
            EXPECT_EQ(seen.back().bytesTotal, 2U + 9U + 5U);
        }
    }
}

// The flag is set from inside the progress callback, as soon as a report says that one file is
// done. The check has to look at it before going on: a later report with two files done would set
// it back to false.
TEST(InstallationCheck, AFullCheckStopsAsSoonAsItIsCancelled) {
    FakeHostServices host;
    LayOut(host, {{"a.dat", "a"}, {"b.dat", "b"}, {"c.dat", "c"}});
    const auto files = ReadFileList(host, kDir);
    ASSERT_TRUE(files.has_value());
    std::atomic<bool> cancelled{false};
    const auto check = FullCheckFiles(
        host, kDir, files->files, [&cancelled](const CheckProgress& p) { cancelled = p.filesDone == 1; }, cancelled);
    EXPECT_TRUE(check.cancelled);
    EXPECT_TRUE(host.CallsStartingWith(L"OpenFileForReading " + kDir + L"\\c.dat").empty())
        << "no file after the cancel";
    // The twin: not cancelled, every file is read.
    const std::atomic<bool> never{false};
    EXPECT_FALSE(FullCheckFiles(
                     host, kDir, files->files, [](const CheckProgress&) {}, never)
                     .cancelled);
    // Both runs share one host and its record of calls, so the single opening of c.dat belongs to
    // the second run.
    EXPECT_EQ(host.CallsStartingWith(L"OpenFileForReading " + kDir + L"\\c.dat").size(), 1U);
}

}  // namespace
}  // namespace velmora
