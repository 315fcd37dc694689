/*
 * Fills the settings window's lists from olm.ini, writes the player's changes back, starts the
 * game and puts its end into words. ReloadWith builds lists_ together with loaded_, the values as
 * the file gave them; Changes is the difference of the two, and Save and ReloadKeepingChoices work
 * from it. StartGame remembers the state of the logs and RunningGame forgets it on finding a game,
 * which decides whether GameOutcome can say that a run never started. GameOutcome leaves in offer_
 * the prerequisite that PrerequisiteEnded later speaks of. The free functions hold the wording and
 * the rules of the lists, and take all they need as arguments.
 */
#include "window/settings_window_model.h"

#include <algorithm>
#include <utility>

#include "default_settings_file.h"
#include "engine/crash_report.h"
#include "engine/missing_dlls.h"
#include "engine/run_record.h"
#include "engine/windows_lacks.h"
#include "engine/engine_environment.h"
#include "engine/engine_run.h"
#include "engine/installation_check.h"
#include "host/ascii_case.h"
#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "settings/ini_reader.h"
#include "settings/ini_writer.h"
#include "window/window_words.h"

namespace velmora {
namespace {

bool IsKey(const SettingChoice& setting, std::wstring_view key) {
    return std::wstring_view(setting.key) == key;
}

// Compares text, not numbers: where "8" is offered, "08" is not, and it is then shown as an odd
// value.
bool IsOffered(const SettingChoice& setting, std::wstring_view value) {
    for (std::size_t i = 0; i < setting.offeredCount; ++i) {
        if (value == setting.offered[i]) {
            return true;
        }
    }
    return false;
}

// For the two switches whatever is not "1" reads as off, so this is for offered values only;
// ItemText checks that before it calls.
std::wstring OfferedText(const SettingChoice& setting, std::wstring_view value) {
    if (IsKey(setting, L"rcas")) {
        return value == L"1" ? words::kRcasOnText : words::kRcasOffText;
    }
    if (IsKey(setting, L"async_shaders")) {
        return value == L"1" ? words::kShadersOnText : words::kShadersOffText;
    }
    return IsKey(setting, L"anisotropy") ? std::wstring(value) + L"x" : std::wstring(value);
}

// olm.ini there but not readable, or too big to hold: what the window and the game make of it, in
// the two lines the notice has.
constexpr wchar_t kHeldFileNoticeText[] =
    L"Otro programa tiene olm.ini abierto y no deja leerlo: el juego usará los valores por defecto.";
constexpr wchar_t kHeldFileReason[] =
    L"otro programa tiene olm.ini abierto y no deja leerlo (o no tienes permiso para leerlo); ciérralo y vuelve a "
    L"intentarlo.";
constexpr wchar_t kTooBigNoticeText[] =
    L"olm.ini ocupa más de 16 MB: se muestra lo que lee el juego, pero no se puede cambiar desde aquí.";

// Fills in the first placeholder only; a text without it comes back unchanged.
std::wstring Replaced(std::wstring text, std::wstring_view placeholder, std::wstring_view by) {
    const auto at = text.find(placeholder);
    return at == std::wstring::npos ? text : text.replace(at, placeholder.size(), by);
}

// Any code but Utf16File gets the damage text, None too, so call it only for an edit that failed.
WindowFailure EditFailure(IniEditError error) {
    // The window offers only the values it lists: of the failures, a UTF-16 file and a shape that
    // the change would damage are the ones it meets.
    if (error == IniEditError::Utf16File) {
        return WindowFailure{words::kSaveFailedText, std::wstring(kUtf16FileEditText) + L" " + words::kUseConvertText,
                             0};
    }
    return WindowFailure{words::kSaveFailedText, kWouldDamageEditText, 0};
}

}  // namespace

// The text must match exactly: "120", "030" and an empty value all give "60". Values of other
// settings pass through as they are.
std::wstring GameValue(const SettingChoice& setting, std::wstring_view value) {
    if (IsKey(setting, L"fps_limit") && value != L"30" && value != L"60") {
        return L"60";
    }
    return std::wstring(value);
}

// The source is asked first, so a default is noted as a default even when it is also an offered
// value. For fps_limit at "45" in the file the note ends in the 60 that GameValue gives.
std::wstring ValueNote(const SettingChoice& setting, std::wstring_view value, bool fromFile) {
    if (!fromFile) {
        return words::kDefaultSourceText;
    }
    if (IsOffered(setting, value)) {
        return words::kFileSourceText;
    }
    return IsKey(setting, L"fps_limit") ? std::wstring(words::kOddFpsText) + L" " + GameValue(setting, value)
                                        : std::wstring(words::kOddValueText);
}

// Breaks by turning a blank into a line break, so the text keeps its length. With 10 columns,
// "hello wonderful day" passes the limit at the second "e" of "hello wonde", and the blank at 5
// becomes the break; the "d" of "day" passes it again, which gives three lines. A word longer than
// a line stays whole, and the break falls on the blank after it.
std::wstring WrappedLines(std::wstring_view text, std::size_t columns) {
    std::wstring out;
    std::size_t lineStart = 0;
    std::size_t lastBlank = std::wstring::npos;
    for (const wchar_t c : text) {
        out.push_back(c);
        if (c == L'\n') {
            lineStart = out.size();
            // A blank of the line just closed must not serve as the break of the next one.
            lastBlank = std::wstring::npos;
            continue;
        }
        // Noted before the length is checked, so that a line of exactly `columns` characters
        // followed by a blank breaks at that blank and stays full.
        if (c == L' ') {
            lastBlank = out.size() - 1;
        }
        if (out.size() - lineStart > columns && lastBlank != std::wstring::npos) {
            out[lastBlank] = L'\n';
            // The characters already copied after the blank now belong to the new line. None of
            // them is a blank, since this was the latest one, so no candidate is left.
            lineStart = lastBlank + 1;
            lastBlank = std::wstring::npos;
        }
    }
    return out;
}

std::wstring SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kKilo = 1024;
    if (bytes < kKilo) {
        return DecimalText(bytes) + L" bytes";
    }
    if (bytes < kKilo * kKilo) {
        // Half a unit added before dividing rounds to the nearest: 1536 bytes give (1536 + 512) /
        // 1024 = 2 KB.
        return DecimalText((bytes + kKilo / 2) / kKilo) + L" KB";
    }
    // One decimal, with the comma Spanish writes: "12,5 MB". The whole units and the rest apart, so
    // that no size overflows: the rest is below a unit.
    const std::uint64_t unit = bytes < kKilo * kKilo * kKilo ? kKilo * kKilo : kKilo * kKilo * kKilo;
    std::uint64_t whole = bytes / unit;
    std::uint64_t tenths = (bytes % unit * 10 + unit / 2) / unit;
    // Rounding can fill the unit: one byte less than 2 MB has 1 whole and 10 tenths, which must
    // read "2,0 MB" and not "1,10 MB".
    if (tenths == 10) {
        ++whole;
        tenths = 0;
    }
    return DecimalText(whole) + L"," + DecimalText(tenths) + (unit == kKilo * kKilo ? L" MB" : L" GB");
}

std::wstring CheckProgressText(const CheckProgress& progress) {
    return std::wstring(words::kCheckingText) + L" " + DecimalText(progress.filesDone) + L" de " +
           DecimalText(progress.filesTotal) + L" (" + SizeText(progress.bytesDone) + L" de " +
           SizeText(progress.bytesTotal) + L")";
}

std::wstring NeverStartedLine(std::wstring_view gameName) {
    return std::wstring(words::kNeverStartedText) + L" " + std::wstring(gameName) + L" " + words::kNeverStartedWhyText;
}

// For an offered value `fromFile` plays no part. Otherwise fps_limit puts the value first and the
// note in brackets, and other settings put the note first. An empty value is shown in words, as it
// would leave nothing to read after the note.
std::wstring ItemText(const SettingChoice& setting, std::wstring_view value, bool fromFile) {
    if (IsOffered(setting, value)) {
        return OfferedText(setting, value);
    }
    const auto note = ValueNote(setting, value, fromFile);
    const std::wstring shown = value.empty() ? std::wstring(words::kEmptyValueText) : std::wstring(value);
    return IsKey(setting, L"fps_limit") ? shown + L" (" + note + L")" : note + L": " + shown;
}

std::vector<std::wstring> WithAccessKeys(const std::vector<std::wstring>& labels) {
    std::wstring taken;
    std::vector<std::wstring> keyed;
    for (const auto& label : labels) {
        std::wstring text = label;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const wchar_t letter = FoldAscii(text[i]);
            if (letter != L' ' && taken.find(letter) == std::wstring::npos) {
                taken.push_back(letter);
                text.insert(i, 1, L'&');
                break;
            }
        }
        keyed.push_back(std::move(text));
    }
    return keyed;
}

std::wstring SettingTip(const SettingChoice& setting) {
    return std::wstring(setting.explanation) + L"\n" + words::kDefaultIsText + L" " +
           ItemText(setting, setting.defaultValue, false) + L". " + words::kKeyInFileText + L" " + setting.key;
}

// Unreadable and too big come before `problem`, which is judged from the bytes held and tells
// nothing reliable about a file that was not read whole.
std::wstring SettingsNoticeText(FileProblem problem, bool unreadable, bool tooBig) {
    if (unreadable) {
        return kHeldFileNoticeText;
    }
    if (tooBig) {
        return kTooBigNoticeText;
    }
    switch (problem) {
        case FileProblem::Utf16:
            return words::kUtf16NoticeText;
        case FileProblem::Bom:
            return words::kBomNoticeText;
        case FileProblem::None:
            break;
    }
    return {};
}

// Whatever is not Utf16 is worded as a hidden first line, so ask only when there is a problem.
// When KeyHiddenByBom finds no key, a general phrase takes the place of the quoted name.
std::wstring PlayQuestionText(FileProblem problem, std::string_view fileBytes) {
    if (problem == FileProblem::Utf16) {
        return words::kUtf16PlayText;
    }
    const auto hidden = KeyHiddenByBom(fileBytes);
    const std::wstring named = hidden ? L"«" + *hidden + L"»" : std::wstring(words::kFirstLineSettingText);
    return Replaced(words::kBomPlayText, L"{named}", named);
}

// Only the middle label differs, so a position means the same action for both problems.
std::array<const wchar_t*, 3> PlayChoices(FileProblem problem) {
    if (problem == FileProblem::Utf16) {
        return {words::kConvertAndPlayText, words::kPlayWithDefaultsText, words::kCancelText};
    }
    return {words::kConvertAndPlayText, words::kPlayUnconvertedText, words::kCancelText};
}

// Code 1 needs the unchanged logs beside it, as a game that did run may also end with 1; a start
// crash code is enough alone. GameOutcome uses this test to decide on the check and
// GameOutcomeText to decide on showing it, so both must keep to it.
bool OutcomeNamesFiles(ExitCode code, bool neverStarted) {
    return (neverStarted && code == 1) || IsStartCrashCode(code);
}

// The order is the rule: a good end, then damaged files, then what Windows lacks, then a run
// without a log, then the bare code. So code 1 with unchanged logs and an empty `filesLine` gives
// NeverStartedLine, while code 1 with changed logs gives ExitCodeLine.
std::wstring GameOutcomeText(ExitCode code, bool neverStarted, const std::wstring& filesLine,
                             std::wstring_view gameName, const std::wstring& lacksLine) {
    if (code == 0) {
        return words::kEndedWellText;
    }
    // A game that could not start: which of its files are missing or changed, if any, in place of
    // the general advice; else what the player's Windows lacks, which no reinstall brings.
    if (OutcomeNamesFiles(code, neverStarted) && !filesLine.empty()) {
        return (code == 1 ? NeverStartedLine(gameName) : StartCrashLine(code)) + L" " + filesLine;
    }
    if (IsDllStartFailure(code) && !lacksLine.empty()) {
        const std::wstring line = IsStartCrashCode(code) ? StartCrashLine(code) : ExitCodeLine(code);
        return line + L" " + lacksLine;
    }
    if (neverStarted) {
        return code == 1 ? NeverStartedLine(gameName) : ExitCodeLine(code) + L" " + words::kNoRunLogText;
    }
    return ExitCodeLine(code);
}

// settingsPath_ is made from folder_, not from the parameter, which has been moved from by then.
// This needs folder_ declared before settingsPath_ in the class. The host is kept by reference and
// must outlive the model.
SettingsWindowModel::SettingsWindowModel(HostServices& host, std::wstring folder)
    : host_(host), folder_(std::move(folder)), settingsPath_(SettingsFileOf(folder_)) {
    Reload();
}

// Relies on fileTooBig_ and fileBytes_ being set already. For a file too big, each call opens it
// again, and a failed opening looks the same as a missing key.
std::optional<std::wstring> SettingsWindowModel::FileValue(std::wstring_view key) const {
    if (fileTooBig_) {
        // Too big to hold, never too big for the game: read as the game reads it.
        const auto stream = host_.OpenFileForReading(settingsPath_);
        return stream ? FindIniValue(*stream, key) : std::nullopt;
    }
    return FindIniValueIn(fileBytes_, key);
}

void SettingsWindowModel::Reload() {
    ReloadWith({});
}

// `kept` must not refer into lists_ or loaded_, which are cleared here before it is read. Both are
// refilled in the order of SettingChoices, one entry for each setting.
void SettingsWindowModel::ReloadWith(const std::vector<SettingValue>& kept) {
    auto content = ReadSettingsFile(host_, settingsPath_);
    fileBytes_ = std::move(content.bytes);
    fileTooBig_ = content.tooBig;
    fileUnreadable_ = content.exists && !content.readable;
    problem_ = ProblemOf(fileBytes_);
    lists_.clear();
    loaded_.clear();
    for (const auto& setting : SettingChoices()) {
        const auto found = FileValue(setting.key);
        lists_.push_back(SettingListKeeping(setting, found, kept));
        // The file's value goes here even when a kept choice is the one shown, so that choice
        // still counts as a change. A key the file lacks is loaded as its default, and leaving the
        // default chosen writes nothing.
        loaded_.push_back({setting.key, found ? *found : setting.defaultValue});
    }
}

// The list keeps a pointer to `setting`, which must outlive it. With "45" found for fps_limit, the
// offered items come first, "45" is added after them, and `chosen` is offeredCount. The search
// below cannot fail, since the current value is either offered or just added.
SettingList SettingListOf(const SettingChoice& setting, const std::optional<std::wstring>& found) {
    const std::wstring current = found ? *found : setting.defaultValue;
    SettingList list;
    list.setting = &setting;
    for (std::size_t i = 0; i < setting.offeredCount; ++i) {
        list.items.push_back({setting.offered[i], OfferedText(setting, setting.offered[i])});
    }
    if (!IsOffered(setting, current)) {
        list.items.push_back({current, ItemText(setting, current, found.has_value())});
    }
    const auto chosen = std::find_if(list.items.begin(), list.items.end(),
                                     [&](const SettingItem& item) { return item.value == current; });
    list.chosen = static_cast<std::size_t>(chosen - list.items.begin());
    return list;
}

// If the player chose "60" and the file now says "30", the list shows 60 and it remains unsaved.
// If the file now says "60" too, nothing is left to save, because loaded_ holds the same value.
SettingList SettingListKeeping(const SettingChoice& setting, const std::optional<std::wstring>& found,
                               const std::vector<SettingValue>& kept) {
    auto list = SettingListOf(setting, found);
    const auto choice =
        std::find_if(kept.begin(), kept.end(), [&](const SettingValue& one) { return one.key == setting.key; });
    if (choice == kept.end()) {
        return list;
    }
    const auto& value = choice->value;
    auto& items = list.items;
    auto chosen =
        std::find_if(items.begin(), items.end(), [&](const SettingItem& item) { return item.value == value; });
    if (chosen == items.end()) {
        // Offered choices are always there; a value of the file's own the player went back to
        // may have gone from it since.
        items.push_back({value, ItemText(setting, value, true)});
        // Adding an item may move the whole vector, so the iterator from the search is replaced
        // and not reused.
        chosen = items.end() - 1;
    }
    list.chosen = static_cast<std::size_t>(chosen - items.begin());
    return list;
}

// Positions out of range are ignored. This keeps `chosen` within the items, which Changes indexes
// without a check.
void SettingsWindowModel::Choose(std::size_t list, std::size_t item) {
    if (list < lists_.size() && item < lists_[list].items.size()) {
        lists_[list].chosen = item;
    }
}

// Values are compared as text, and a key that `loaded` does not have counts as changed.
std::vector<SettingValue> SettingChanges(const std::vector<SettingValue>& loaded,
                                         const std::vector<SettingValue>& chosen) {
    std::vector<SettingValue> changes;
    for (const auto& one : chosen) {
        const auto file =
            std::find_if(loaded.begin(), loaded.end(), [&](const SettingValue& given) { return given.key == one.key; });
        if (file == loaded.end() || file->value != one.value) {
            changes.push_back(one);
        }
    }
    return changes;
}

// Worked out anew on each call, with no flag kept, so going back to the loaded value undoes the
// change.
std::vector<SettingValue> SettingsWindowModel::Changes() const {
    std::vector<SettingValue> chosen;
    for (const auto& list : lists_) {
        chosen.push_back({list.setting->key, list.items[list.chosen].value});
    }
    return SettingChanges(loaded_, chosen);
}

std::optional<WindowFailure> SettingsWindowModel::Save() {
    // Without changes the file is not touched, nor made if it is missing.
    if (!HasChanges()) {
        return std::nullopt;
    }
    // Read again: the file may have changed since the window showed it, and only the player's
    // changes go into it.
    const auto content = ReadSettingsFile(host_, settingsPath_);
    // Must stop here: the edit would start from bytes that were not read, and the write would put
    // them over the player's file. The same holds for a file too big.
    if (content.exists && !content.readable) {
        return WindowFailure{words::kSaveFailedText, L"No se pudo guardar " + settingsPath_ + L": " + kHeldFileReason,
                             0};
    }
    if (content.tooBig) {
        return WindowFailure{
            words::kSaveFailedText,
            L"No se pudo guardar " + settingsPath_ +
                L": el archivo ocupa más de 16 MB, demasiado para cambiarlo desde aquí. Edítalo con el "
                L"Bloc de notas, o bórralo para volver a los ajustes por defecto.",
            0};
    }
    IniEdit edit{content.exists ? content.bytes : std::string(kDefaultSettingsFile), IniEditError::None};
    // Each edit starts from the bytes the last one gave, and a failure returns before anything is
    // written: a refused change leaves the file without the others too. A setting that another
    // program changed is overwritten only if the player changed it as well.
    for (const auto& change : Changes()) {
        edit = WithIniValue(edit.bytes, change.key, change.value);
        if (!edit) {
            return EditFailure(edit.error);
        }
    }
    // On failure the lists and loaded_ stay as they were, so the changes are still there for
    // another try.
    if (auto failure = WriteSettingsFile(host_, settingsPath_, edit.bytes)) {
        return WindowFailure{words::kSaveFailedText, std::move(failure->message), failure->systemError};
    }
    // What the file holds now: the player's changes, and whatever another program wrote beside them.
    Reload();
    return std::nullopt;
}

void SettingsWindowModel::ReloadKeepingChoices() {
    // Changes returns copies, complete before ReloadWith clears the lists they came from.
    ReloadWith(Changes());
}

// Goes by the file as it is now, not by problem_: if another program has mended it meanwhile,
// nothing is written and the lists are just read again. A failure returns before the reload and
// leaves the model unchanged.
std::optional<WindowFailure> SettingsWindowModel::Convert() {
    const auto content = ReadSettingsFile(host_, settingsPath_);
    if (ProblemOf(content.bytes) != FileProblem::None) {
        const auto converted = ConvertedSettings(content.bytes);
        if (!converted) {
            return WindowFailure{words::kConvertFailedText, kUndecodableUtf16Text, 0};
        }
        if (auto failure = WriteSettingsFile(host_, settingsPath_, *converted)) {
            return WindowFailure{words::kConvertFailedText, std::move(failure->message), failure->systemError};
        }
    }
    // The file's values are read anew; what the player had changed stays chosen.
    ReloadKeepingChoices();
    return std::nullopt;
}

std::wstring GameProgramMissingText(std::wstring_view folder) {
    return std::wstring(L"No se encontró ") + kGameProgramName + L" en " + std::wstring(folder) + L".";
}

std::wstring GameStartFailedText(std::wstring_view program) {
    return L"No se pudo iniciar " + std::wstring(program) + L".";
}

SettingsWindowModel::GameStart SettingsWindowModel::StartGame() {
    GameStart start;
    const std::wstring program = JoinPath(folder_, kGameProgramName);
    if (!host_.PathExists(program)) {
        start.failure = WindowFailure{words::kCannotStartText, GameProgramMissingText(folder_), 0};
        return start;
    }
    // Taken before the process starts; later, a quick game might already have written its log, and
    // its run would look as if it had never started.
    logBeforeGame_ = LastRunState(host_, folder_);
    ProcessStartRequest request;
    // The quotes keep a path with blanks together as one argument.
    request.commandLine = L"\"" + program + L"\" --play";
    request.currentDirectory = FolderToStandIn(folder_);
    // The record of runs says a settings window started it; only Velmora.exe sees the word.
    host_.WriteEnvironmentVariable(kStartedByVariable, std::wstring(kStartedBySettingsWindow));
    start.process = host_.StartProcess(request);
    // Taken back before the result is looked at, so a failed start does not leave it for programs
    // started later.
    host_.WriteEnvironmentVariable(kStartedByVariable, std::nullopt);
    if (!start.process.started) {
        start.failure = WindowFailure{words::kCannotStartText, GameStartFailedText(program), start.process.error};
    }
    return start;
}

UniqueHostHandle SettingsWindowModel::RunningGame() {
    // The folder's identity does not change while the window is open: asked once.
    if (runAnnouncement_.empty()) {
        runAnnouncement_ = EngineRunAnnouncementName(EngineRunLockName(host_, folder_));
    }
    // When no game is found, logBeforeGame_ stays, so asking here does not spoil the comparison
    // for a game that StartGame started.
    auto running = host_.OpenAnnouncedProcess(runAnnouncement_, JoinPath(folder_, kGameProgramName));
    if (running) {
        // Not a start of this window's: the logs may have changed before it was found, so only
        // the game's own code tells how it ended.
        logBeforeGame_.reset();
    }
    return running;
}

std::wstring SettingsWindowModel::GameOutcome(ExitCode code) {
    // Needs a code other than 0, a remembered state and logs equal to it. After RunningGame has
    // found a game there is no such state, and this is false whatever the logs say.
    const bool neverStarted = code != 0 && logBeforeGame_ && LastRunState(host_, folder_) == *logBeforeGame_;
    const auto files = OutcomeNamesFiles(code, neverStarted) ? InstallationCheckLine(host_, folder_) : std::wstring();
    // Only after a start Windows ended for a DLL are the engine's DLLs looked for, as the box does.
    std::wstring lacks;
    // Cleared for every outcome, so that an offer from an earlier run does not outlive it.
    offer_.reset();
    // Damaged files already explain the failure, and GameOutcomeText would show their line in
    // place of this one, so the search is skipped.
    if (files.empty() && IsDllStartFailure(code)) {
        if (const auto engine = LocateEngine(host_, folder_, host_.ModuleFileName().value_or(L""))) {
            const DllSearch search{*engine, folder_, BinDirectoryOf(folder_), host_.ReadEnvironmentVariable(L"PATH")};
            const auto found = FindWhatTheEngineLacks(host_, search);
            lacks = WhatWindowsLacksLine(found, folder_);
            // Made from the same findings as the line, so that the words and the offer agree.
            offer_ = PrerequisiteFor(found, ReadGamePrerequisites(host_, folder_));
        }
    }
    auto text = GameOutcomeText(code, neverStarted, files, host_.ProductName(), lacks);
    // Where it crashed, as Velmora.exe's record says, when its debugger saw it.
    if (const auto place = LastCrashPlace(ReadGameRunRecord(host_, folder_), code); !place.empty()) {
        text += L" " + place;
    }
    return text;
}

// The text is made while offer_ still holds its value, and only then is the offer dropped. A
// failed installer keeps it, so that the player can try again.
std::wstring SettingsWindowModel::PrerequisiteEnded(const PermittedRun& run) {
    if (!offer_) {
        return {};
    }
    auto said = PrerequisiteAfterwardsText(*offer_, run);
    if (PrerequisiteEndOf(run) != PrerequisiteEnd::Failed) {
        offer_.reset();
    }
    return said;
}

std::wstring SettingsWindowModel::LastRunOutcome() const {
    return LastRunText(ReadGameRunRecord(host_, folder_));
}

RunLogView SettingsWindowModel::Log(bool previous) const {
    return ShowRunLog(host_, folder_, previous);
}

}  // namespace velmora
