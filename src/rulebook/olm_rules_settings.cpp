// The rulebook's entry points for the settings file as the game reads it, the five settings, and
// what the windows say of values, sizes and progress.
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "default_settings_file.h"
#include "host/ascii_case.h"
#include "host/utf8_text.h"
#include "rulebook/crossing.h"
#include "rulebook/crossing_lists.h"
#include "rulebook/olm_rules.h"
#include "settings/file_failure.h"
#include "settings/ini_reader.h"
#include "settings/ini_writer.h"
#include "settings/setting_choices.h"
#include "window/settings_file.h"
#include "window/settings_window_model.h"

namespace {

using velmora::rulebook::BytesOf;
using velmora::rulebook::Handed;
using velmora::rulebook::LinesOf;
using velmora::rulebook::TextOf;

// The setting of this key, in any letter case; none for a key the game does not read.
[[nodiscard]] const velmora::SettingChoice* SettingNamed(const char* key, std::size_t keySize) {
    // The key's bytes become text first, then each row of the table is compared in turn; the
    // pointer handed back points into that constant table, so nobody has to free it.
    const auto wanted = TextOf(key, keySize);
    for (const auto& setting : velmora::SettingChoices()) {
        if (velmora::EqualsIgnoringAsciiCase(wanted, setting.key)) {
            return &setting;
        }
    }
    // Null is an ordinary answer here: olm_setting_key, olm_value_note and olm_setting_tip each
    // turn it into an empty text.
    return nullptr;
}

// A caller that does not want the flag or the error number may pass null for it and still gets its
// text.
void Tell(int* out, int value) {
    if (out != nullptr) {
        *out = value;
    }
}

// Why a change cannot be made, by the number olm_rules.h gives it: its place here.
constexpr velmora::IniEditError kEditErrors[] = {velmora::IniEditError::None, velmora::IniEditError::BadKey,
                                                 velmora::IniEditError::BadValue, velmora::IniEditError::Utf16File,
                                                 velmora::IniEditError::WouldDamage};

// Walks the same table that ErrorOfNumber indexes, so the two stay inverse: Utf16File sits at
// place 3 and comes out as 3. An error with no place in the table would come out as 0, the number
// for success, so a new IniEditError needs its place there as well.
[[nodiscard]] int ErrorNumberOf(velmora::IniEditError error) {
    for (std::size_t i = 0; i < std::size(kEditErrors); ++i) {
        if (kEditErrors[i] == error) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Numbers 1 to 4 pick their place in the table; 0, a negative number or 5 and above become None,
// for which IniEditFailureText gives an empty text.
[[nodiscard]] velmora::IniEditError ErrorOfNumber(int number) {
    return number > 0 && static_cast<std::size_t>(number) < std::size(kEditErrors)
               ? kEditErrors[static_cast<std::size_t>(number)]
               : velmora::IniEditError::None;
}

}  // namespace

extern "C" {

// One line a setting, with five fields parted by tabs: key, label, default, offered values joined
// by commas, explanation. The fourth field of fps_limit is "30,60". Nothing is escaped, so no text
// in the table may hold a tab or a line end, and no offered value a comma.
char* olm_setting_choices(size_t* size) {
    std::wstring text;
    for (const auto& setting : velmora::SettingChoices()) {
        text += std::wstring(setting.key) + L"\t" + setting.label + L"\t" + setting.defaultValue + L"\t";
        // offered has five places whatever the setting, and the ones past offeredCount are null
        // pointers, from which no string may be built.
        for (std::size_t i = 0; i < setting.offeredCount; ++i) {
            text += (i == 0 ? L"" : L",") + std::wstring(setting.offered[i]);
        }
        text += std::wstring(L"\t") + setting.explanation + L"\n";
    }
    return Handed(text, size);
}

char* olm_setting_key(const char* key, size_t keySize, size_t* size) {
    const auto* setting = SettingNamed(key, keySize);
    // The answer is the table's own spelling, so "FPS_LIMIT" comes back as "fps_limit".
    return Handed(setting == nullptr ? std::wstring{} : std::wstring(setting->key), size);
}

char* olm_settings_value(const char* bytes, size_t byteCount, const char* key, size_t keySize, int* found,
                         size_t* size) {
    const auto value = velmora::FindIniValueIn(BytesOf(bytes, byteCount), TextOf(key, keySize));
    // The flag is what tells an entry without a value from a missing one: "rcas=" gives 1 and an
    // empty text, a file without the key gives 0 and an empty text.
    Tell(found, value ? 1 : 0);
    return Handed(value.value_or(std::wstring{}), size);
}

char* olm_settings_with_value(const char* bytes, size_t byteCount, const char* key, size_t keySize, const char* value,
                              size_t valueSize, int* error, size_t* size) {
    const auto edit = velmora::WithIniValue(BytesOf(bytes, byteCount), TextOf(key, keySize), TextOf(value, valueSize));
    // A refused change hands back the file as it came in, so the text is a whole file in both
    // cases and only this number tells whether the change was made.
    Tell(error, ErrorNumberOf(edit.error));
    return Handed(std::string_view(edit.bytes), size);
}

char* olm_settings_edit_failure(int error, const char* key, size_t keySize, const char* value, size_t valueSize,
                                size_t* size) {
    // Takes the number olm_settings_with_value gave: 1 quotes the key, 2 the value, 3 and 4 have
    // fixed sentences.
    return Handed(velmora::IniEditFailureText(ErrorOfNumber(error), TextOf(key, keySize), TextOf(value, valueSize)),
                  size);
}

int olm_settings_problem(const char* bytes, size_t byteCount) {
    // These numbers go back in through olm_settings_notice, which maps 1 and 2 to the same
    // problems; change both together.
    switch (velmora::ProblemOf(BytesOf(bytes, byteCount))) {
        case velmora::FileProblem::None:
            return 0;
        case velmora::FileProblem::Utf16:
            return 1;
        case velmora::FileProblem::Bom:
            return 2;
    }
    return 0;
}

char* olm_key_hidden_by_bom(const char* bytes, size_t byteCount, int* found, size_t* size) {
    const auto key = velmora::KeyHiddenByBom(BytesOf(bytes, byteCount));
    Tell(found, key ? 1 : 0);
    return Handed(key.value_or(std::wstring{}), size);
}

char* olm_settings_converted(const char* bytes, size_t byteCount, int* converted, size_t* size) {
    const auto file = BytesOf(bytes, byteCount);
    const auto result = velmora::ConvertedSettings(file);
    Tell(converted, result ? 1 : 0);
    // Without a conversion the bytes given come back as they were, so the caller tells the two
    // cases apart by the flag and not by an empty text.
    return result ? Handed(std::string_view(*result), size) : Handed(file, size);
}

char* olm_setting_lists(const char* bytes, size_t byteCount, const char* kept, size_t keptSize, size_t* size) {
    std::string text;
    // Each field is its size, a colon, its bytes and a comma, as in "9:fps_limit,". The size
    // counts UTF-8 bytes, not characters, so a reader must cut the fields before decoding them.
    // Knowing the size, it needs no escapes for commas, colons or line ends inside a value.
    const auto field = [&text](const std::string& value) { text += std::to_string(value.size()) + ":" + value + ","; };
    const auto file = BytesOf(bytes, byteCount);
    const auto keep = velmora::rulebook::SettingValuesOf(BytesOf(kept, keptSize));
    for (const auto& setting : velmora::SettingChoices()) {
        const auto found = velmora::FindIniValueIn(file, setting.key);
        // Two lists are built from the same entry: this one from the file alone, the next one also
        // from the kept values. Only the chosen place of this one is sent; the items that follow
        // are those of the other.
        const auto fileList = velmora::SettingListOf(setting, found);
        const auto list = velmora::SettingListKeeping(setting, found, keep);
        field(velmora::Utf8Of(setting.key));
        field(std::to_string(list.chosen));
        field(std::to_string(fileList.chosen));
        // The count goes ahead of the items because their number varies: the reader takes that
        // many pairs of value and text, and the field after them is the next setting's key.
        field(std::to_string(list.items.size()));
        for (const auto& item : list.items) {
            field(velmora::Utf8Of(item.value));
            field(velmora::Utf8Of(item.text));
        }
    }
    return Handed(std::string_view(text), size);
}

char* olm_setting_changes(const char* loaded, size_t loadedSize, const char* chosen, size_t chosenSize, size_t* size) {
    std::string lines;
    // Both sides pass through SettingValuesOf before they are compared. Each change becomes one
    // "key=value" line, and no change at all gives an empty text.
    for (const auto& change :
         velmora::SettingChanges(velmora::rulebook::SettingValuesOf(BytesOf(loaded, loadedSize)),
                                 velmora::rulebook::SettingValuesOf(BytesOf(chosen, chosenSize)))) {
        lines += velmora::Utf8Of(change.key) + "=" + velmora::Utf8Of(change.value) + "\n";
    }
    return Handed(std::string_view(lines), size);
}

char* olm_game_start_failure(int kind, const char* path, size_t pathSize, size_t* size) {
    const auto given = TextOf(path, pathSize);
    // Only 1 means that the start failed; every other number gives the text for a missing program.
    return Handed(kind == 1 ? velmora::GameStartFailedText(given) : velmora::GameProgramMissingText(given), size);
}

char* olm_settings_notice(int problem, int unreadable, int tooBig, size_t* size) {
    // Any number but 1 and 2 counts as no problem, while the other two arguments are flags for
    // which any nonzero value is yes.
    const auto kind = problem == 1   ? velmora::FileProblem::Utf16
                      : problem == 2 ? velmora::FileProblem::Bom
                                     : velmora::FileProblem::None;
    return Handed(velmora::SettingsNoticeText(kind, unreadable != 0, tooBig != 0), size);
}

char* olm_play_question(const char* bytes, size_t byteCount, size_t* size) {
    const auto file = BytesOf(bytes, byteCount);
    const auto problem = velmora::ProblemOf(file);
    std::wstring text = velmora::PlayQuestionText(problem, file);
    // The question comes first and each choice follows after a line feed, with none after the
    // last. Question and choices are asked for with the same problem, so they belong together.
    for (const auto* choice : velmora::PlayChoices(problem)) {
        text += std::wstring(L"\n") + choice;
    }
    return Handed(text, size);
}

char* olm_value_note(const char* key, size_t keySize, const char* value, size_t valueSize, int fromFile, size_t* size) {
    const auto* setting = SettingNamed(key, keySize);
    return Handed(
        setting == nullptr ? std::wstring{} : velmora::ValueNote(*setting, TextOf(value, valueSize), fromFile != 0),
        size);
}

char* olm_setting_tip(const char* key, size_t keySize, size_t* size) {
    const auto* setting = SettingNamed(key, keySize);
    return Handed(setting == nullptr ? std::wstring{} : velmora::SettingTip(*setting), size);
}

char* olm_default_settings_file(size_t* size) {
    return Handed(std::string_view(velmora::kDefaultSettingsFile), size);
}

char* olm_file_failure(int kind, const char* path, size_t pathSize, uint32_t error, size_t* size) {
    // The number is checked before the cast, and the upper bound holds only while ReadOnlyFile is
    // the last kind: one added after it would be told as Save until this line changes. Today 0 to
    // 4 pass, and -1 or 5 falls back to Save.
    const auto known = kind >= 0 && kind <= static_cast<int>(velmora::FileFailureKind::ReadOnlyFile);
    const auto failure = known ? static_cast<velmora::FileFailureKind>(kind) : velmora::FileFailureKind::Save;
    return Handed(velmora::FileFailureText(failure, TextOf(path, pathSize), error), size);
}

unsigned olm_replace_retry_pause(uint32_t error, int attempt) {
    // Attempts count from 1, and an answer of 0 tells the caller to stop trying.
    return velmora::ReplaceRetryPauseMs(error, attempt);
}

char* olm_size_text(uint64_t bytes, size_t* size) {
    return Handed(velmora::SizeText(bytes), size);
}

char* olm_check_progress_text(uint64_t filesDone, uint64_t filesTotal, uint64_t bytesDone, uint64_t bytesTotal,
                              size_t* size) {
    velmora::CheckProgress progress;
    // File counts are narrowed to size_t, which has 32 bits in a 32-bit build; the byte counts go
    // over without a cast.
    progress.filesDone = static_cast<std::size_t>(filesDone);
    progress.filesTotal = static_cast<std::size_t>(filesTotal);
    progress.bytesDone = bytesDone;
    progress.bytesTotal = bytesTotal;
    return Handed(velmora::CheckProgressText(progress), size);
}

char* olm_with_access_keys(const char* labels, size_t labelsSize, size_t* size) {
    std::vector<std::wstring> given;
    // All labels are gathered before the call because WithAccessKeys takes the whole list at once;
    // the answer holds one label a line, the last line ended too.
    for (const auto line : LinesOf(BytesOf(labels, labelsSize))) {
        given.push_back(velmora::DecodeUtf8Lossy(line));
    }
    std::wstring text;
    for (const auto& keyed : velmora::WithAccessKeys(given)) {
        text += keyed + L"\n";
    }
    return Handed(text, size);
}

}  // extern "C"
