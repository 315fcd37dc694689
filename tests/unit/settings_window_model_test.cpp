/*
 * A SettingsWindowModel is driven over a FakeHostServices, which holds files, write times and
 * scripted failures in memory and logs the calls made. The model reads olm.ini when it is built,
 * keeps the player's choices apart from the file's values, and writes them through a temporary
 * file that replaces the old one. It also starts the game and later turns an exit code into words,
 * for which it compares the logs with how they were at the start; StartGame therefore comes before
 * GameOutcome in the tests that depend on that. Failures have to be scripted on the host before
 * the call they should hit. The remaining tests check the log view and the functions that word
 * sizes, exit codes, tips and button labels.
 */
#include "window/settings_window_model.h"

#include <gtest/gtest.h>

#include <map>

#include "default_settings_file.h"
#include "engine/crash_report.h"
#include "engine/engine_run.h"
#include "engine/run_log_rotation.h"
#include "fake_host_services.h"
#include "pe_builder.h"
#include "settings/ini_writer.h"
#include "shared_table.h"
#include "window/window_words.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kDir = L"C:\\Juegos\\Velmora";
const std::wstring kIni = kDir + L"\\olm.ini";
// The first name a save tries for its new file. When that name is taken, the save goes on under
// another one and leaves this file alone.
const std::wstring kTemporary = kDir + L"\\.olm-1.tmp";
const std::wstring kLog = kDir + L"\\game_last_run.log";
const std::wstring kPrevious = kDir + L"\\game_previous_run.log";

// Finds a list by its setting's key, so most tests do not depend on the order of the lists. An
// unknown key marks the test as failed and gives 0, which is a real list; without the failure the
// test would go on with the wrong setting.
std::size_t IndexOfKey(const SettingsWindowModel& model, std::wstring_view key) {
    for (std::size_t i = 0; i < model.Lists().size(); ++i) {
        if (model.Lists()[i].setting->key == key) {
            return i;
        }
    }
    ADD_FAILURE() << "no list for the key";
    return 0;
}

// The reference points into the model's own lists, so the tests use it at once and do not hold it
// across a save or a reload.
const SettingItem& Chosen(const SettingsWindowModel& model, std::wstring_view key) {
    const auto& list = model.Lists()[IndexOfKey(model, key)];
    return list.items[list.chosen];
}

// Chooses by the value written to the file and not by the text shown, so a change of wording does
// not break the callers. It goes through Choose, as a pick in the window would, and fails the test
// when the value is not on offer.
void ChooseValue(SettingsWindowModel& model, std::wstring_view key, std::wstring_view value) {
    const auto list = IndexOfKey(model, key);
    const auto& items = model.Lists()[list].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].value == value) {
            model.Choose(list, i);
            return;
        }
    }
    ADD_FAILURE() << "the list does not offer the value";
}

// `size` bytes of comment lines a player might write, then `last`.
std::string CommentsThen(std::size_t size, const std::string& last) {
    // The line holds an equals sign and a letter outside ASCII on purpose: neither may make the
    // reader take a comment for a setting.
    const std::string line = "# una nota sobre los ajustes, con = y ñ\r\n";
    std::string file;
    file.reserve(size);
    // The 3 keeps room for one '#' and the line end, so the filler below is itself a comment. With
    // 40960 bytes asked for, a line of 42 bytes (ñ as two in UTF-8) and a last part of 14, 974
    // lines give 40908 bytes.
    while (file.size() + line.size() + 3 + last.size() <= size) {
        file += line;
    }
    // Fills up to the exact size: in that example 40960 - 40908 - 2 - 14 = 36 signs. The size has
    // to be at least last.size() + 2, or the unsigned subtraction wraps round.
    file.append(size - file.size() - 2 - last.size(), '#');
    return file + "\r\n" + last;
}

TEST(SettingsWindowModel, EachListShowsWhatTheEngineGetsInTheWindowsWords) {
    // itemCount shows whether the file's value was added to the offered ones: fps_limit offers 2
    // and has 3 with an odd value, anisotropy goes from 5 to 6 and frames_queued from 3 to 4.
    struct Case {
        const char* name;
        std::string file;
        const wchar_t* key;
        const wchar_t* shownText;
        std::size_t itemCount;
    };
    // An odd frame limit is worded apart because the game then uses 60. The UTF-16 text is given
    // its length, 14 bytes, since a string built from a plain literal would end at the first NUL.
    // Literals are broken after some escapes because a following letter such as f, or a digit
    // after \\0, would be read as part of the escape.
    const Case cases[] = {
        {"an offered value", "fps_limit=30\r\n", L"fps_limit", L"30", 2},
        {"a missing key takes the default", "anisotropy=4\r\n", L"fps_limit", L"60", 2},
        {"anisotropy in its words", "anisotropy=16\r\n", L"anisotropy", L"16x", 5},
        {"rcas off, feminine", "rcas=0\r\n", L"rcas", L"Desactivada", 2},
        {"shaders on, masculine", "async_shaders=1\r\n", L"async_shaders", L"Activado", 2},
        {"an odd frame limit, and what the game uses", "fps_limit=45\r\n", L"fps_limit",
         L"45 (en el archivo; el juego usa 60)", 3},
        {"an odd value of another key", "anisotropy=3\r\n", L"anisotropy", L"valor del archivo: 3", 6},
        {"an empty value", "frames_queued=\r\n", L"frames_queued", L"valor del archivo: (vacío)", 4},
        {"keys in another letter case, as the game reads them", "FPS_Limit=30\r\n", L"fps_limit", L"30", 2},
        {"a BOM hides the first line's key from the game",
         "\xEF\xBB\xBF"
         "fps_limit=30\r\n",
         L"fps_limit", L"60", 2},
        {"the line after the BOM's is read",
         "\xEF\xBB\xBF"
         "fps_limit=30\r\nrcas=0\r\n",
         L"rcas", L"Desactivada", 2},
        {"a UTF-16 file gives the game nothing",
         std::string("\xFF\xFE"
                     "r\0c\0a\0s\0=\0"
                     "0\0",
                     14),
         L"rcas", L"Activada", 2},
        {"what follows Ctrl-Z is not read",
         "anisotropy=2\r\n\x1a"
         "fps_limit=30\r\n",
         L"fps_limit", L"60", 2},
        {"tens of kilobytes of comments before it", CommentsThen(40 * 1024, "fps_limit=30\r\n"), L"fps_limit", L"30",
         2},
        {"after a comment longer than the reader's block", "# " + std::string(100 * 1024, 'x') + "\r\nrcas=0\r\n",
         L"rcas", L"Desactivada", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.AddFile(kIni, c.file);
        SettingsWindowModel model(host, kDir);
        EXPECT_EQ(Chosen(model, c.key).text, c.shownText);
        EXPECT_EQ(model.Lists()[IndexOfKey(model, c.key)].items.size(), c.itemCount);
        // Opening the window is no change, not even when the file lacks the key or holds a value
        // that is not offered. Otherwise the player would be asked to save what they did not
        // touch.
        EXPECT_FALSE(model.HasChanges());
    }
}

// Labels are served from left to right, and each takes its first letter that no earlier label has.
// Beside \"Convertir y jugar\", which has the C, \"Cancelar\" moves on to its a.
TEST(SettingsWindowModel, EachBoxButtonGetsAnAccessKeyOfItsOwn) {
    struct Case {
        std::vector<std::wstring> labels;
        std::vector<std::wstring> keyed;
    };
    const Case cases[] = {
        {{L"Guardar", L"No guardar", L"Cancelar"}, {L"&Guardar", L"&No guardar", L"&Cancelar"}},
        {{L"Convertir y jugar", L"Jugar sin convertir", L"Cancelar"},
         {L"&Convertir y jugar", L"&Jugar sin convertir", L"C&ancelar"}},
        {{L"Sí", L"No"}, {L"&Sí", L"&No"}},
        {{L"Aceptar"}, {L"&Aceptar"}},
        // Letter case does not make a second key.
        {{L"abc", L"Abc"}, {L"&abc", L"A&bc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithAccessKeys(c.labels), c.keyed);
    }
}

TEST(SettingsWindowModel, EachListsTipSaysWhatItChangesItsDefaultAndItsKey) {
    // The tests here rely on the places in the table: 0 is fps_limit, 1 is anisotropy and 2 is
    // rcas.
    const auto& fps = SettingChoices()[0];
    EXPECT_EQ(SettingTip(fps), std::wstring(fps.explanation) + L"\nPor defecto: 60. En olm.ini: fps_limit");
    // The default is given in the words of the list, \"8x\" and \"Activada\", and not as the value
    // in the file.
    EXPECT_NE(SettingTip(SettingChoices()[1]).find(L"\nPor defecto: 8x. En olm.ini: anisotropy"), std::wstring::npos);
    EXPECT_NE(SettingTip(SettingChoices()[2]).find(L"\nPor defecto: Activada. En olm.ini: rcas"), std::wstring::npos);
}

TEST(SettingsWindowModel, TheListsComeInTheOrderAndWithTheLabelsOfTheSettings) {
    FakeHostServices host;
    // There is no olm.ini on this host, so the model has just the defaults to show.
    SettingsWindowModel model(host, kDir);
    ASSERT_EQ(model.Lists().size(), SettingChoices().size());
    for (std::size_t i = 0; i < SettingChoices().size(); ++i) {
        // The addresses are compared: a list refers to the entry in the table itself and not to a
        // copy of it.
        EXPECT_EQ(model.Lists()[i].setting, &SettingChoices()[i]);
        EXPECT_EQ(model.Lists()[i].items[model.Lists()[i].chosen].value, SettingChoices()[i].defaultValue);
    }
}

TEST(SettingsWindowModel, SaveWritesOnlyTheChangesThroughANewFileMovedOverTheOld) {
    // Everything a careless rewrite would tidy up: a key in capitals, blanks round its value, a
    // value that is not offered, bare \\n line ends and a last line without one.
    const std::string before = "# mis ajustes\nFPS_LIMIT = 45 \nanisotropy=3\nrcas=1";
    FakeHostServices host;
    host.AddFile(kIni, before);
    SettingsWindowModel model(host, kDir);
    ChooseValue(model, L"rcas", L"0");
    ChooseValue(model, L"frames_queued", L"3");
    ASSERT_TRUE(model.HasChanges());

    ASSERT_FALSE(model.Save().has_value());

    // The expected bytes are built with the same function, one key after the other, and then
    // pinned as text below, so a mistake in WithIniValue cannot hide on both sides.
    const auto expected = WithIniValue(WithIniValue(before, L"rcas", L"0").bytes, L"frames_queued", L"3").bytes;
    EXPECT_EQ(host.files[kIni], expected);
    // rcas is changed in its place, while the missing key is added at the end. The last line first
    // gets the line end it lacked, in the \\n the file uses.
    EXPECT_EQ(expected, "# mis ajustes\nFPS_LIMIT = 45 \nanisotropy=3\nrcas=0\nframes_queued=3\n");
    // The new content is written once, to the temporary name; olm.ini itself is not opened for
    // writing, so a write that breaks off leaves the old file whole.
    EXPECT_EQ(host.CallsStartingWith(L"WriteNewFile"), std::vector<std::wstring>{L"WriteNewFile " + kTemporary});
    EXPECT_EQ(host.CallsStartingWith(L"ReplaceFileWith"),
              std::vector<std::wstring>{L"ReplaceFileWith " + kTemporary + L" " + kIni});
    // The replacement moves the new file, so nothing is left under the temporary name.
    EXPECT_EQ(host.existingPaths.count(kTemporary), 0U);
    EXPECT_FALSE(model.HasChanges());

    // Chosen back as the file had it: nothing left to write, and nothing written.
    host.calls.clear();
    ASSERT_FALSE(model.Save().has_value());
    EXPECT_TRUE(host.CallsStartingWith(L"WriteNewFile").empty());
}

// Another program (the other settings window, an editor) changed the file while the window was open.
TEST(SettingsWindowModel, AnOutsideChangeNeverTakesThePlayersChoicesAndASaveShowsWhatTheFileHolds) {
    FakeHostServices host;
    host.AddFile(kIni, "fps_limit=60\r\nrcas=1\r\n");
    SettingsWindowModel model(host, kDir);
    ChooseValue(model, L"rcas", L"0");
    // Replaces the file behind the model's back: one setting changed, one added, and the one the
    // player chose left as it was.
    host.AddFile(kIni, "fps_limit=30\r\nrcas=1\r\nanisotropy=3\r\n");

    // A game's end, or anything else that reads the file again: the file's values show, the
    // player's choice stays theirs and unsaved.
    model.ReloadKeepingChoices();
    // The player did not touch fps_limit, so it follows the file from 60 to 30, whereas rcas keeps
    // the choice of 0 against the file's 1.
    EXPECT_EQ(Chosen(model, L"fps_limit").value, L"30");
    EXPECT_EQ(Chosen(model, L"anisotropy").text, L"valor del archivo: 3");
    EXPECT_EQ(Chosen(model, L"rcas").value, L"0");
    EXPECT_TRUE(model.HasChanges());

    // The save writes the choice over the file as it is now, and then shows the file.
    host.AddFile(kIni, "fps_limit=30\r\nrcas=1\r\nframes_queued=2\r\n");
    ASSERT_FALSE(model.Save().has_value());
    EXPECT_EQ(host.files[kIni], "fps_limit=30\r\nrcas=0\r\nframes_queued=2\r\n");
    EXPECT_EQ(Chosen(model, L"frames_queued").value, L"2");
    // The key is gone from the file, so the list falls back to its default of 8.
    EXPECT_EQ(Chosen(model, L"anisotropy").value, L"8");
    EXPECT_FALSE(model.HasChanges());

    // The twin: with no choice of the player's, the lists simply follow the file.
    host.AddFile(kIni, "rcas=1\r\n");
    model.ReloadKeepingChoices();
    // The earlier choice was used up by the save, so nothing holds rcas at 0 any longer.
    EXPECT_EQ(Chosen(model, L"rcas").value, L"1");
    EXPECT_FALSE(model.HasChanges());
}

TEST(SettingsWindowModel, SavingWithoutAFileWritesTheDefaultFileWithTheChange) {
    FakeHostServices host;
    SettingsWindowModel model(host, kDir);
    ChooseValue(model, L"fps_limit", L"30");
    ASSERT_FALSE(model.Save().has_value());
    // The new file is the whole default file with the one value changed, so the player also gets
    // its other lines.
    EXPECT_EQ(host.files[kIni], WithIniValue(kDefaultSettingsFile, L"fps_limit", L"30").bytes);
    EXPECT_NE(host.files[kIni].find("fps_limit=30\r\n"), std::string::npos);
}

TEST(SettingsWindowModel, ASaveThatCannotHappenLeavesTheFileAndKeepsTheChanges) {
    // The script sets up one failure on the host. It is a plain function pointer, so the lambdas
    // below cannot capture anything and use the constants of this file.
    struct Case {
        const char* name;
        void (*script)(FakeHostServices&);
        const wchar_t* message;
    };
    // 32 and 33 are the Windows errors for a file in use and for a locked region; thirty of them
    // in a row outlast the repeated tries. 112 is a full disk and is given just once: the save has
    // to stop at it, because a second try would succeed on this host and the case would fail.
    const Case cases[] = {
        {"a read-only file", [](FakeHostServices& h) { h.readOnlyFiles.insert(kIni); },
         L"No se pudo guardar C:\\Juegos\\Velmora\\olm.ini: el archivo es de solo lectura. Quítale esa marca en sus "
         L"propiedades si quieres cambiar los ajustes desde aquí."},
        {"a folder that takes no new file",
         [](FakeHostServices& h) { h.refused.insert(L"WriteNewFile " + kTemporary); },
         L"No se pudo escribir en la carpeta C:\\Juegos\\Velmora: otro programa puede tenerlo abierto, o no tienes "
         L"permiso para escribir ahí."},
        {"a program that holds the file and does not let go",
         [](FakeHostServices& h) { h.replaceErrors.assign(30, 32U); },
         L"No se pudo guardar C:\\Juegos\\Velmora\\olm.ini: otro programa lo tiene abierto y bloqueado; ciérralo y "
         L"vuelve a intentarlo."},
        {"a program that locks a region of the file (ERROR_LOCK_VIOLATION)",
         [](FakeHostServices& h) { h.replaceErrors.assign(30, 33U); },
         L"No se pudo guardar C:\\Juegos\\Velmora\\olm.ini: otro programa lo tiene abierto y bloqueado; ciérralo y "
         L"vuelve a intentarlo."},
        {"a full disk", [](FakeHostServices& h) { h.replaceErrors.assign(1, 112U); },
         L"No se pudo guardar C:\\Juegos\\Velmora\\olm.ini: el disco está lleno."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.AddFile(kIni, "rcas=1\r\n");
        c.script(host);
        SettingsWindowModel model(host, kDir);
        ChooseValue(model, L"rcas", L"0");
        const auto failure = model.Save();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->title, words::kSaveFailedText);
        EXPECT_EQ(failure->text, c.message);
        // After a failure the old file is untouched, no temporary file is left behind, and the
        // choice is still unsaved, so the player can try again once the cause is gone.
        EXPECT_EQ(host.files[kIni], "rcas=1\r\n");
        EXPECT_EQ(host.existingPaths.count(kTemporary), 0U);
        EXPECT_TRUE(model.HasChanges());
        EXPECT_EQ(Chosen(model, L"rcas").value, L"0");
    }
    // The same change where nothing stands in the way is saved.
    FakeHostServices host;
    host.AddFile(kIni, "rcas=1\r\n");
    SettingsWindowModel model(host, kDir);
    ChooseValue(model, L"rcas", L"0");
    EXPECT_FALSE(model.Save().has_value());
    EXPECT_EQ(host.files[kIni], "rcas=0\r\n");
}

// Reading and saving have different limits: the values are found however far down they are, but a
// save has to hold the whole file and refuses above kLargestSettingsFile.
TEST(SettingsWindowModel, AFileOfAnySizeShowsWhatTheGameReadsAndOneTooBigToHoldIsNotRewritten) {
    struct Case {
        const char* name;
        std::size_t size;
        bool saved;
    };
    // The limit itself still belongs to the accepted sizes; one byte more does not.
    const Case cases[] = {{"tens of kilobytes", 40 * 1024, true},
                          {"as large as the window holds", kLargestSettingsFile, true},
                          {"one byte larger", kLargestSettingsFile + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings come after all the comments, so their values can be shown only by reading
        // to the very end.
        const std::string file = CommentsThen(c.size, "fps_limit=30\r\nrcas=0\r\n");
        FakeHostServices host;
        host.AddFile(kIni, file);
        SettingsWindowModel model(host, kDir);
        EXPECT_EQ(Chosen(model, L"fps_limit").value, L"30");
        EXPECT_EQ(Chosen(model, L"rcas").value, L"0");
        ChooseValue(model, L"rcas", L"1");
        const auto failure = model.Save();
        EXPECT_EQ(failure.has_value(), !c.saved);
        if (c.saved) {
            // The file ends in \"rcas=0\\r\\n\". Cutting its last three bytes and adding
            // \"1\\r\\n\" gives the expected bytes, with everything before them unchanged.
            EXPECT_EQ(host.files[kIni], file.substr(0, file.size() - 3) + "1\r\n");
        } else {
            // The notice in the window gives the same reason as the failed save, so the player can
            // learn of it before trying.
            EXPECT_NE(failure->text.find(L"más de 16 MB"), std::wstring::npos);
            EXPECT_NE(model.NoticeText().find(L"más de 16 MB"), std::wstring::npos);
            EXPECT_EQ(host.files[kIni], file);
            EXPECT_TRUE(host.CallsStartingWith(L"WriteNewFile").empty());
            EXPECT_TRUE(model.HasChanges());
        }
    }
}

// Another program holds olm.ini without letting it be read: a moment is waited for; longer, the
// window says so and what the game gets, and a save says the same and changes nothing.
TEST(SettingsWindowModel, AFileAnotherProgramHoldsIsWaitedForAMomentAndOtherwiseNamed) {
    // Three refusals are within the model's patience; a thousand are far beyond it.
    struct Case {
        const char* name;
        int heldReads;  // reads refused before one succeeds
        bool read;
    };
    for (const auto& c : {Case{"held a moment", 3, true}, Case{"held on", 1000, false}}) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.AddFile(kIni, "fps_limit=30\r\n");
        host.heldReads[kIni] = c.heldReads;
        SettingsWindowModel model(host, kDir);
        // When the file stays closed, the list shows the default of 60 and not the 30 inside it,
        // because the values in it could not be read.
        EXPECT_EQ(Chosen(model, L"fps_limit").value, c.read ? L"30" : L"60");
        EXPECT_EQ(model.NoticeText().empty(), c.read);
        // A held file is no matter of encoding, so converting is not offered in either case.
        EXPECT_FALSE(model.CanConvert());
        if (c.read) {
            // One pause for each refused read, and none after the read that succeeded.
            EXPECT_EQ(host.CallsStartingWith(L"Pause").size(), 3U);
            continue;
        }
        // rfind with position 0 looks at the start alone, so this asks whether the notice begins
        // with these words.
        EXPECT_EQ(model.NoticeText().rfind(L"Otro programa tiene olm.ini abierto", 0), 0U);
        EXPECT_NE(model.NoticeText().find(L"el juego usará los valores por defecto"), std::wstring::npos);
        ChooseValue(model, L"rcas", L"0");
        const auto failure = model.Save();
        ASSERT_TRUE(failure.has_value());
        EXPECT_NE(failure->text.find(L"otro programa tiene olm.ini abierto"), std::wstring::npos);
        // The save must not write over a file it could not read: the result would lose the
        // player's other lines.
        EXPECT_EQ(host.files[kIni], "fps_limit=30\r\n");
        EXPECT_TRUE(host.CallsStartingWith(L"WriteNewFile").empty());
    }
}

TEST(SettingsWindowModel, AFileHeldForAMomentIsWaitedFor) {
    FakeHostServices host;
    host.AddFile(kIni, "rcas=1\r\n");
    // The first try meets a file in use (32) and the second a denied access (5). Both count as
    // passing troubles, which makes two pauses and three tries.
    host.replaceErrors = {32U, 5U};
    SettingsWindowModel model(host, kDir);
    ChooseValue(model, L"rcas", L"0");
    ASSERT_FALSE(model.Save().has_value());
    EXPECT_EQ(host.files[kIni], "rcas=0\r\n");
    EXPECT_EQ(host.CallsStartingWith(L"Pause").size(), 2U);
    EXPECT_EQ(host.CallsStartingWith(L"ReplaceFileWith").size(), 3U);
}

TEST(SettingsWindowModel, ALeftoverNewFileOfAnEarlierSaveIsNotOverwritten) {
    FakeHostServices host;
    host.AddFile(kIni, "rcas=1\r\n");
    // A file already under the first temporary name may belong to an interrupted save or to
    // another program. The save must neither write into it nor delete it, and still has to
    // succeed.
    host.AddFile(kTemporary, "otro");
    SettingsWindowModel model(host, kDir);
    ChooseValue(model, L"rcas", L"0");
    ASSERT_FALSE(model.Save().has_value());
    EXPECT_EQ(host.files[kIni], "rcas=0\r\n");
    EXPECT_EQ(host.files[kTemporary], "otro");
}

TEST(SettingsWindowModel, AUtf16FileIsNotChangedButConvertedKeepingWhatThePlayerChose) {
    // "fps_limit=30\r\nrcas=0\r\n" as UTF-16 in either byte order, with its byte order mark or
    // without one (told by its NUL bytes).
    struct Case {
        const char* name;
        bool littleEndian;
        const char* mark;
    };
    for (const auto& c :
         {Case{"little-endian", true, "\xFF\xFE"}, Case{"big-endian", false, "\xFE\xFF"},
          Case{"little-endian without a mark", true, ""}, Case{"big-endian without a mark", false, ""}}) {
        SCOPED_TRACE(c.name);
        const bool littleEndian = c.littleEndian;
        // Builds the bytes by hand: the mark, then a NUL beside each character, after it for
        // little-endian and before it for big-endian. That is right for ASCII text, which is what
        // is used here.
        std::string utf16 = c.mark;
        for (const char character : std::string("fps_limit=30\r\nrcas=0\r\n")) {
            utf16 += littleEndian ? std::string{character, '\0'} : std::string{'\0', character};
        }
        FakeHostServices host;
        host.AddFile(kIni, utf16);
        SettingsWindowModel model(host, kDir);
        EXPECT_EQ(model.Problem(), FileProblem::Utf16);
        EXPECT_EQ(model.NoticeText(), words::kUtf16NoticeText);
        // The model has its own question for this case: the game can read nothing of such a file,
        // so the second choice is to play with the default values.
        EXPECT_EQ(model.PlayQuestionText(), words::kUtf16PlayText);
        EXPECT_EQ(std::wstring(model.PlayChoices()[1]), words::kPlayWithDefaultsText);
        // Chosen before the conversion, to see that converting neither drops it nor writes it.
        ChooseValue(model, L"anisotropy", L"16");

        const auto refused = model.Save();
        ASSERT_TRUE(refused.has_value());
        // The refusal has to tell the player the way out, which is to convert the file.
        EXPECT_NE(refused->text.find(words::kUseConvertText), std::wstring::npos);
        EXPECT_EQ(host.files[kIni], utf16);

        ASSERT_FALSE(model.Convert().has_value());
        // The conversion changes the encoding alone: the file has no anisotropy line, although 16
        // was chosen.
        EXPECT_EQ(host.files[kIni], "fps_limit=30\r\nrcas=0\r\n");
        EXPECT_EQ(model.Problem(), FileProblem::None);
        EXPECT_TRUE(model.NoticeText().empty());
        EXPECT_EQ(Chosen(model, L"fps_limit").value, L"30");
        EXPECT_EQ(Chosen(model, L"anisotropy").value, L"16");
        // The choice of 16 is still waiting for a save, because the conversion did not write it.
        EXPECT_TRUE(model.HasChanges());
    }
}

TEST(SettingsWindowModel, ABomIsNamedByTheKeyItHidesAndConvertedAwayAndIsNoProblemWhereItHidesNone) {
    // hidden and named differ for a key the game does not know: KeyHiddenByBom still reports
    // mi_nota, but the model says nothing of it, as the game loses no setting.
    struct Case {
        std::string file;
        const wchar_t* hidden;  // the first line's key the mark hides from the game; null for none
        const wchar_t* named;   // how the question names it; null: nothing is said of the mark
    };
    // The key is reported as the file spells it and without the blanks round it, so \"  RCAS = 0\"
    // gives \"RCAS\". The literals break off after \\xBF where an f follows, which would count as
    // another hexadecimal digit.
    const Case cases[] = {{"\xEF\xBB\xBF"
                           "fps_limit=30\r\n",
                           L"fps_limit", L"«fps_limit»"},
                          {"\xEF\xBB\xBF  RCAS = 0\r\nfps_limit=30\r\n", L"RCAS", L"«RCAS»"},
                          // Before a comment (one holding "=" too), a blank line or a key the game
                          // does not know, the mark costs nothing.
                          {"\xEF\xBB\xBF# comentario\r\nfps_limit=30\r\n", nullptr, nullptr},
                          {"\xEF\xBB\xBF# fps_limit=30 es lo que uso\r\nfps_limit=30\r\n", nullptr, nullptr},
                          {"\xEF\xBB\xBF  #rcas=0\r\nfps_limit=30\r\n", nullptr, nullptr},
                          {"\xEF\xBB\xBF\r\nfps_limit=30\r\n", nullptr, nullptr},
                          {"\xEF\xBB\xBFmi_nota=1\r\nfps_limit=30\r\n", L"mi_nota", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A comment, even one holding "=", is never read as the first line's setting.
        EXPECT_EQ(KeyHiddenByBom(c.file), c.hidden ? std::optional<std::wstring>(c.hidden) : std::nullopt);
        FakeHostServices host;
        host.AddFile(kIni, c.file);
        SettingsWindowModel model(host, kDir);
        if (c.named == nullptr) {
            EXPECT_EQ(model.Problem(), FileProblem::None);
            EXPECT_TRUE(model.NoticeText().empty());
            EXPECT_FALSE(model.CanConvert());
            // The setting on the second line is read as usual, since the mark touches the first
            // line alone.
            EXPECT_EQ(Chosen(model, L"fps_limit").value, L"30");
            continue;
        }
        EXPECT_EQ(model.Problem(), FileProblem::Bom);
        EXPECT_EQ(model.NoticeText(), words::kBomNoticeText);
        EXPECT_NE(model.PlayQuestionText().find(std::wstring(L"el ajuste ") + c.named + L" y usará"),
                  std::wstring::npos);
        // Unlike with UTF-16, the rest of the file still works, so the second choice is to play
        // with it unconverted and not with the defaults.
        EXPECT_EQ(std::wstring(model.PlayChoices()[1]), words::kPlayUnconvertedText);
        ASSERT_FALSE(model.Convert().has_value());
        // The mark is three bytes in UTF-8; the conversion removes exactly those and keeps the
        // rest as it was.
        EXPECT_EQ(host.files[kIni], c.file.substr(3));
        EXPECT_EQ(Chosen(model, L"fps_limit").value, L"30");
    }
}

TEST(SettingsWindowModel, Utf16ThatDoesNotDecodeIsLeftAsItIs) {
    // The length is given because the bytes contain NULs. In little-endian order 00 D8 is the unit
    // D800, which must be followed by a low surrogate, and the letter a is not one.
    const std::string broken(
        "\xFF\xFE\x00\xD8"
        "a\0",
        6);  // a high surrogate with no low one after it
    FakeHostServices host;
    host.AddFile(kIni, broken);
    SettingsWindowModel model(host, kDir);
    const auto failure = model.Convert();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->title, words::kConvertFailedText);
    // Nothing is written unless the whole text decodes; a partial conversion would lose what the
    // player had.
    EXPECT_EQ(host.files[kIni], broken);
}

// The model tells a game that ran from one that did not by the log: its write time is noted at the
// start and compared at the end. Code 1 with an untouched log means the engine was not reached,
// while code 3 with an untouched log is the game's own end plus a note that no log was written.
TEST(SettingsWindowModel, JugarStartsTheProgramInTheGamesFolderAndTellsHowTheGameEnded) {
    struct Case {
        const char* name;
        ExitCode code;
        bool logWritten;
        std::wstring outcome;
    };
    const Case cases[] = {
        {"a good end", 0, true, words::kEndedWellText},
        {"the game's own code", 3, true, L"El juego terminó con el código 3."},
        {"a crash", 0xC0000005U, true, ExitCodeLine(0xC0000005U)},
        {"the program could not start the engine", 1, false,
         L"El juego no llegó a iniciarse. El aviso de Velmora te ha dicho por qué."},
        {"a game whose log could not be written", 3, false,
         std::wstring(L"El juego terminó con el código 3. ") + words::kNoRunLogText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.AddFile(kDir + L"\\Velmora.exe", "MZ");
        host.AddFile(kLog, "antes\r\n");
        // The log of an earlier run. It has to be there before StartGame, so that an old log is
        // not taken for one of this run.
        host.writeTimes[kLog] = 100;
        SettingsWindowModel model(host, kDir);
        auto start = model.StartGame();
        ASSERT_TRUE(start.process.started);
        ASSERT_FALSE(start.failure.has_value());
        ASSERT_EQ(host.processStarts.size(), 1U);
        // The path is in quotes, so a folder with blanks in its name stays one argument.
        EXPECT_EQ(host.processStarts[0].commandLine, L"\"" + kDir + L"\\Velmora.exe\" --play");
        EXPECT_EQ(host.processStarts[0].currentDirectory, kDir);
        // Plays the part of the run: the later write time, 200 after 100, is the sign that a log
        // was written since the start.
        if (c.logWritten) {
            host.AddFile(kLog, "después\r\n");
            host.writeTimes[kLog] = 200;
        }
        EXPECT_EQ(model.GameOutcome(c.code), c.outcome);
    }
}

// Velmora.exe, and an engine that needs the Visual C++ runtime.
void LayOutEngineNeedingTheRuntime(FakeHostServices& host) {
    host.AddFile(kDir + L"\\Velmora.exe", "MZ");
    host.existingPaths.insert(kDir + L"\\Velmora.exe");
    const std::wstring engine = kDir + L"\\bin\\olm_engine.exe";
    // A small program image whose import table asks for memcpy from VCRUNTIME140.dll, so the model
    // can find out from the engine itself what it needs.
    host.AddFile(engine, testing::BuildPe({kMachineAmd64, false, {{"VCRUNTIME140.dll", {"memcpy"}}}, {}, {}}));
    host.existingPaths.insert(engine);
}

TEST(SettingsWindowModel, AStartWindowsEndedForADllNamesWhatWindowsLacksAsTheBoxDoes) {
    // The exit code is the same in both passes, so the DLL is named from what is found on the
    // system and not from the code.
    for (const bool there : {false, true}) {
        SCOPED_TRACE(there ? "the runtime there" : "the runtime missing");
        FakeHostServices host;
        LayOutEngineNeedingTheRuntime(host);
        if (there) {
            const std::wstring runtime = L"C:\\Windows\\System32\\VCRUNTIME140.dll";
            // The runtime in the system folder, a DLL that exports the function the engine
            // imports.
            host.AddFile(runtime, testing::BuildPe({kMachineAmd64, true, {}, {}, {"memcpy"}}));
            host.existingPaths.insert(runtime);
        }
        SettingsWindowModel model(host, kDir);
        ASSERT_TRUE(model.StartGame().process.started);
        // 0xC0000135 is the Windows status for a DLL that was not found when a program was loaded.
        const auto outcome = model.GameOutcome(0xC0000135U);
        EXPECT_EQ(outcome.find(L"A tu Windows le falta VCRUNTIME140.dll, que viene con «Microsoft Visual C++ 2015-2022 "
                               L"Redistributable (x64)».") != std::wstring::npos,
                  !there)
            << outcome;
        // What is missing belongs to Windows and not to the game, so installing the game again is
        // not advised.
        EXPECT_EQ(outcome.find(L"Reinstala"), std::wstring::npos);
        EXPECT_FALSE(model.PrerequisiteOffer()) << "the game ships no prerequisites";
        // A crash while playing reads no DLL: only the record of runs, for where it crashed.
        const auto reads = host.CallsStartingWith(L"ReadFileRange").size();
        static_cast<void>(model.GameOutcome(0xC0000005U));
        const auto after = host.CallsStartingWith(L"ReadFileRange");
        ASSERT_EQ(after.size(), reads + 1);
        EXPECT_EQ(after.back(), L"ReadFileRange " + kDir + L"\\game_runs.txt");
    }
}

// "Instalar ahora" is offered for what the game ships, until its installer did its work.
TEST(SettingsWindowModel, AStartThatLackedWhatTheGameShipsOffersItUntilItIsInstalled) {
    FakeHostServices host;
    LayOutEngineNeedingTheRuntime(host);
    // Ties the name shown to the player to the installer that the game brings along. Without this
    // file, as in the test above, there is no offer.
    host.AddFile(kDir + L"\\prerequisites\\prerequisites.txt",
                 "[vc2015]\nname=Microsoft Visual C++ 2015-2022 Redistributable (x64)\ninstaller=vc_redist.x64.exe\n");
    SettingsWindowModel model(host, kDir);
    ASSERT_TRUE(model.StartGame().process.started);
    // The offer comes from the outcome, so it exists after the exit code has been worded and not
    // before.
    static_cast<void>(model.GameOutcome(0xC0000135U));
    ASSERT_TRUE(model.PrerequisiteOffer());
    EXPECT_EQ(model.PrerequisiteOffer()->installer, L"vc_redist.x64.exe");
    EXPECT_EQ(model.PrerequisiteEnded({PermittedRun::Kind::Declined, 0}),
              L"«Microsoft Visual C++ 2015-2022 Redistributable (x64)» no se ha instalado: no diste permiso a Windows "
              L"para instalarlo. El juego no podrá iniciarse sin él.");
    EXPECT_TRUE(model.PrerequisiteOffer()) << "a failure leaves the offer";
    // 1638 is the Windows Installer code for another version being installed already. It counts as
    // success, since the runtime is there, and so the offer ends.
    EXPECT_EQ(model.PrerequisiteEnded({PermittedRun::Kind::Ended, 1638}),
              L"«Microsoft Visual C++ 2015-2022 Redistributable (x64)» ya estaba en tu Windows, en una versión igual o "
              L"más nueva. Ya puedes volver a jugar.");
    EXPECT_FALSE(model.PrerequisiteOffer());
    // A crash while playing offers nothing.
    static_cast<void>(model.GameOutcome(0xC0000135U));
    EXPECT_TRUE(model.PrerequisiteOffer());
    static_cast<void>(model.GameOutcome(0xC0000005U));
    EXPECT_FALSE(model.PrerequisiteOffer());
}

TEST(SettingsWindowModel, AGameStartedElsewhereIsFoundByTheFoldersLockAndItsEndByItsOwnCode) {
    const std::wstring program = kDir + L"\\Velmora.exe";
    struct Case {
        const char* name;
        std::wstring announcedProgram;  // the program of the process announced under the lock's name
        bool found;
    };
    const Case cases[] = {
        {"this folder's game runs", program, true},
        {"the twin: no game runs", L"", false},
        {"another program's process under the name", L"C:\\Otro\\Velmora.exe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        // The lock's name comes from the identity of the folder; both hosts get the same number,
        // so both arrive at the same name.
        host.fileIdentities[kDir] = 7;
        host.AddFile(program, "MZ");
        host.AddFile(kLog, "antes\r\n");
        host.writeTimes[kLog] = 100;
        // The expected name is worked out on a second host, so that asking for the folder's
        // identity here does not count among the calls of the first, checked at the end.
        FakeHostServices names;
        names.fileIdentities[kDir] = 7;
        const auto announcement = EngineRunAnnouncementName(EngineRunLockName(names, kDir));
        if (!c.announcedProgram.empty()) {
            // A process is announced under the right name; the program behind it may still be
            // another one, as in the third case, and then it is not taken for the game.
            host.announcedElsewhere[announcement] = c.announcedProgram;
        }
        SettingsWindowModel model(host, kDir);
        // A start of this window's that found the game running, with the logs as they were.
        static_cast<void>(model.StartGame());
        EXPECT_EQ(static_cast<bool>(model.RunningGame()), c.found);
        // The program's path is passed along with the name, which is how a process of another
        // folder can be told apart. Looking once makes one call.
        EXPECT_EQ(host.CallsStartingWith(L"OpenAnnouncedProcess"),
                  std::vector<std::wstring>{L"OpenAnnouncedProcess " + announcement + L" " + program});
        // The run found began before the window looked: its logs say nothing of whether it started.
        EXPECT_EQ(
            model.GameOutcome(1),
            c.found ? ExitCodeLine(1) : L"El juego no llegó a iniciarse. El aviso de Velmora te ha dicho por qué.");
        // The folder is asked for its identity once, however often the window looks.
        static_cast<void>(model.RunningGame());
        EXPECT_EQ(host.CallsStartingWith(L"IdentityOf " + kDir).size(), 1U);
    }
}

TEST(SettingsWindowModel, AGameThatCannotBeStartedIsSaidSo) {
    FakeHostServices host;
    SettingsWindowModel model(host, kDir);
    auto missing = model.StartGame();
    ASSERT_TRUE(missing.failure.has_value());
    EXPECT_EQ(missing.failure->text, L"No se encontró Velmora.exe en " + kDir + L".");
    // A missing program is noticed before the start, so Windows is not asked to run it.
    EXPECT_TRUE(host.processStarts.empty());

    host.AddFile(kDir + L"\\Velmora.exe", "MZ");
    // The next start is refused with 193, the Windows error for a file that is not a valid
    // program. The number is passed on in systemError beside the text.
    host.starts.push_back({false, 193});
    auto refused = model.StartGame();
    ASSERT_TRUE(refused.failure.has_value());
    EXPECT_EQ(refused.failure->text, L"No se pudo iniciar " + kDir + L"\\Velmora.exe.");
    EXPECT_EQ(refused.failure->systemError, 193U);

    // The refusal was used up, so this start succeeds: the model does not hold on to the earlier
    // failure.
    EXPECT_FALSE(model.StartGame().failure.has_value());
}

TEST(RunLogView, TheLogShowsItsEndInTextAPlayerCanRead) {
    struct Case {
        const char* name;
        std::optional<std::string> log;
        bool previous;
        std::wstring text;
    };
    // The tail begins after the first byte of "ñ": the one left of it is dropped.
    const std::string big = std::string("x\xC3\xB1") + std::string(kLogTailBytes - 6, 'a') + "fin\r\n";
    // An empty optional means no file, which has its own words, different from those for an empty
    // file. One invalid byte sequence is enough for the whole log to be read in the system's code
    // page.
    const Case cases[] = {
        {"no log yet", std::nullopt, false, words::kNoLogText},
        {"an empty log", "", false, words::kEmptyLogText},
        {"Windows' line ends, the last one dropped", "uno\r\ndos\r\n", false, L"uno\ndos"},
        {"UTF-8",
         "ma\xC3\xB1"
         "ana\n",
         false, L"mañana"},
        {"not UTF-8: in the system's code page, as an engine's C runtime writes",
         "caf\xE9 a\xFF"
         "b\xC3\n",
         false,
         L"caf\xE9 a\xFF"
         L"b\xC3"},
        {"no previous log: the last one", "uno\n", true, L"uno"},
        {"a big log: its tail, with a note, not cut inside a character", big, false,
         std::wstring(words::kLogCutText) + L"\n" + std::wstring(kLogTailBytes - 6, L'a') + L"fin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        if (c.log) {
            host.AddFile(kLog, *c.log);
        }
        const auto view = ShowRunLog(host, kDir, c.previous);
        EXPECT_EQ(view.text, c.text);
        // Only bytes that are not UTF-8 are asked of the system's code page.
        const bool notUtf8 = std::string(c.name).rfind("not UTF-8", 0) == 0;
        EXPECT_EQ(host.CallsStartingWith(L"SystemCodePageText").size(), notUtf8 ? 1U : 0U);
        // The path is given even when there is no file yet, so the window can say where the log
        // will be.
        EXPECT_EQ(view.path, kLog);
        EXPECT_EQ(view.fileExists, c.log.has_value());
        // With no earlier log, a request for the previous one shows the last one, and the view
        // must not claim otherwise.
        EXPECT_FALSE(view.previous);
        EXPECT_FALSE(view.hasPrevious);
    }
}

TEST(RunLogView, ThePreviousLogTheNewestFallbackAndTheTimeInTheTitle) {
    struct Case {
        const char* name;
        int fallback;  // the numbered log the newest run wrote
        LocalTime when;
        const wchar_t* title;
    };
    const Case cases[] = {
        {"the first fallback, one-digit parts", kFirstFallbackNumber, LocalTime{2026, 12, 5, 9, 7, 3},
         L"Registro de la última partida (05/12/2026 09:07:03):"},
        {"the last fallback, two-digit parts", kLastFallbackNumber, LocalTime{2026, 10, 31, 23, 59, 58},
         L"Registro de la última partida (31/10/2026 23:59:58):"},
        {"ten of each", kLastFallbackNumber, LocalTime{2030, 10, 10, 10, 10, 10},
         L"Registro de la última partida (10/10/2030 10:10:10):"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.AddFile(kLog, "vieja\n");
        host.writeTimes[kLog] = 100;
        const auto older =
            FallbackRunLogPath(kDir, c.fallback == kFirstFallbackNumber ? kLastFallbackNumber : kFirstFallbackNumber);
        host.AddFile(older, "intermedia\n");
        host.writeTimes[older] = 200;
        const auto newest = FallbackRunLogPath(kDir, c.fallback);
        host.AddFile(newest, "nueva\n");
        host.writeTimes[newest] = 300;
        // The title shows this local time, while the write times above decide which log is the
        // newest.
        host.localTimes[newest] = c.when;
        host.AddFile(kPrevious, "anterior\n");

        const auto last = ShowRunLog(host, kDir, false);
        EXPECT_EQ(last.text, L"nueva");
        EXPECT_EQ(last.path, newest);
        // Parts with one digit get a leading zero, 05/12/2026 09:07:03, unlike the dates in the
        // list of runs.
        EXPECT_EQ(last.title, c.title);
        EXPECT_TRUE(last.hasPrevious);

        // The run before the newest is the one that wrote beside the held log before it.
        const auto previous = ShowRunLog(host, kDir, true);
        EXPECT_TRUE(previous.previous);
        EXPECT_EQ(previous.text, L"intermedia");
        EXPECT_EQ(previous.title, L"Registro de la partida anterior:");
        EXPECT_EQ(previous.path, older);
    }
}

// "Ver la partida anterior" shows the run before the last, whichever name its log has.
TEST(RunLogView, ThePreviousRunIsTheNewestLogButTheLastRunsOwn) {
    const std::wstring fallback2 = FallbackRunLogPath(kDir, 2);
    const std::wstring fallback9 = FallbackRunLogPath(kDir, kLastFallbackNumber);
    struct Case {
        const char* name;
        // The order in the map is that of the paths and says nothing; the choice has to come from
        // the times.
        std::map<std::wstring, std::uint64_t> logs;  // path and write time
        std::optional<std::wstring> previous;
    };
    const Case cases[] = {
        {"the usual log, then the previous one", {{kLog, 300}, {kPrevious, 200}}, kPrevious},
        {"after runs beside a held log, the newest of them",
         {{kLog, 400}, {kPrevious, 100}, {fallback2, 200}, {fallback9, 300}},
         fallback9},
        {"a previous log newer than the numbered ones", {{kLog, 400}, {kPrevious, 300}, {fallback2, 200}}, kPrevious},
        {"the last run wrote beside: the usual log holds the one before",
         {{kLog, 200}, {kPrevious, 100}, {fallback2, 300}},
         kLog},
        {"the usual log alone", {{kLog, 300}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        for (const auto& [path, time] : c.logs) {
            host.AddFile(path, "x\n");
            host.writeTimes[path] = time;
        }
        // The newest log belongs to the last run and is set aside; the newest of the others is the
        // previous run, be it the usual name, the previous one or a numbered one.
        const auto view = ShowRunLog(host, kDir, true);
        // Asked for the previous run, the view says both whether there is one and whether it shows
        // it. With the usual log alone both are false.
        EXPECT_EQ(view.hasPrevious, c.previous.has_value());
        EXPECT_EQ(view.previous, c.previous.has_value());
        if (c.previous) {
            EXPECT_EQ(view.path, *c.previous);
        }
    }
}

TEST(ExitCodeLine, EveryCodeReadsAsTheSharedTableSays) {
    const auto rows = testing::SharedTableRows(std::string(VELMORA_TEST_DATA_DIR) + "/exit_code_lines.txt");
    ASSERT_TRUE(rows.has_value());
    for (const auto& columns : *rows) {
        // A row has the code in hexadecimal and its sentence. A row of another length stops the
        // test before the second column is read.
        ASSERT_EQ(columns.size(), 2U) << columns[0];
        const auto code = static_cast<ExitCode>(std::stoul(columns[0], nullptr, 16));
        EXPECT_EQ(ExitCodeLine(code), columns[1]) << columns[0];
    }
    // A table that lost its rows would pass the loop without checking anything.
    EXPECT_GT(rows->size(), 10U);
}

TEST(SettingsWindowModel, TheFileChecksWordsForTheStatusLineAndTheLogsPlace) {
    // Bytes and KB are whole numbers; from 1 MB on there is one decimal after a comma: 13107200 /
    // 1048576 = 12.5. GB is the largest unit, so a terabyte reads 1024,0 GB.
    const struct {
        std::uint64_t bytes;
        const wchar_t* text;
    } sizes[] = {{0, L"0 bytes"},
                 {1023, L"1023 bytes"},
                 {1024, L"1 KB"},
                 {350 * 1024, L"350 KB"},
                 {1024 * 1024, L"1,0 MB"},
                 {13107200, L"12,5 MB"},
                 {3650722201ULL, L"3,4 GB"},
                 {1024ULL * 1024 * 1024 * 1024, L"1024,0 GB"},
                 // No overflow at the largest sizes a list can give: 1.8 EB read "0,0 GB".
                 {1800000000000000000ULL, L"1676380634,3 GB"},
                 {0xFFFFFFFFFFFFFFFFULL, L"17179869184,0 GB"}};
    for (const auto& row : sizes) {
        EXPECT_EQ(SizeText(row.bytes), row.text) << row.bytes;
    }
    CheckProgress progress;
    progress.filesDone = 120;
    progress.filesTotal = 500;
    // 1288490189 bytes divided by 1073741824 give 1.2 GB; the total is the 3,4 GB of the table
    // above.
    progress.bytesDone = 1288490189ULL;
    progress.bytesTotal = 3650722201ULL;
    EXPECT_EQ(CheckProgressText(progress), L"Comprobando los archivos: 120 de 500 (1,2 GB de 3,4 GB)");
    // Lines past the width break at their last blank; a line without one, a path, stays whole.
    EXPECT_EQ(WrappedLines(L"uno dos tres cuatro\ncinco", 9), L"uno dos\ntres\ncuatro\ncinco");
    // The path is longer than 10 but has no blank to break at, so it overruns the width; the words
    // after it go to the next line.
    EXPECT_EQ(WrappedLines(L"C:\\una\\ruta\\muy\\larga.dat (no está)", 10),
              L"C:\\una\\ruta\\muy\\larga.dat\n(no está)");
    EXPECT_EQ(WrappedLines(L"corta", 72), L"corta");
}

}  // namespace
}  // namespace velmora
