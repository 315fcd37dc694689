#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/installation_check.h"

#include "engine/prerequisites.h"
#include "host/host_services.h"
#include "settings/ini_writer.h"
#include "settings/setting_choices.h"
#include "window/run_log_view.h"
#include "window/settings_file.h"

namespace velmora {

inline constexpr wchar_t kGameProgramName[] = L"Velmora.exe";

// How a value shows in its list: an offered one in words ("8x", "Activada"), any other as the
// game takes it, with where it comes from.
[[nodiscard]] std::wstring ItemText(const SettingChoice& setting, std::wstring_view value, bool fromFile);

// What the game does with a value it is given: fps_limit takes 30 or 60 and nothing else.
[[nodiscard]] std::wstring GameValue(const SettingChoice& setting, std::wstring_view value);

// Where a value comes from and, for one not offered, what the game makes of it: "por defecto",
// "archivo", "en el archivo; el juego usa 60", "valor del archivo".
[[nodiscard]] std::wstring ValueNote(const SettingChoice& setting, std::wstring_view value, bool fromFile);

// The notice over the lists of a settings file the game cannot read fully, or the window cannot
// read at all (another program holds it) or hold (too big); empty for a file read well.
[[nodiscard]] std::wstring SettingsNoticeText(FileProblem problem, bool unreadable, bool tooBig);

// Before playing with a file the game cannot read fully: what happens if it is played as it is,
// naming the setting a UTF-8 mark hides, and the three ways out (convert, play as it is, stay).
[[nodiscard]] std::wstring PlayQuestionText(FileProblem problem, std::string_view fileBytes);
[[nodiscard]] std::array<const wchar_t*, 3> PlayChoices(FileProblem problem);

// How a game a window started ended: `neverStarted` when no log of the run appeared (Velmora.exe
// said why in its box). Where OutcomeNamesFiles, the quick check's one sentence (`filesLine`, maybe
// empty) names the game's files that are missing or changed, in place of the advice to reinstall;
// else, for a start Windows ended for a DLL, `lacksLine` (WhatWindowsLacksLine, maybe empty) says
// what the player's Windows lacks.
[[nodiscard]] bool OutcomeNamesFiles(ExitCode code, bool neverStarted);
[[nodiscard]] std::wstring GameOutcomeText(ExitCode code, bool neverStarted, const std::wstring& filesLine,
                                           std::wstring_view gameName, const std::wstring& lacksLine = {});

// What converting says of a file that looks like UTF-16 and does not decode as such.
inline constexpr wchar_t kUndecodableUtf16Text[] =
    L"El archivo olm.ini parece UTF-16 pero no se puede leer como tal; guárdalo de nuevo desde el Bloc de notas como "
    L"UTF-8.";

// A list's tip: what the setting changes, its default and its key in the file.
[[nodiscard]] std::wstring SettingTip(const SettingChoice& setting);

// How far "Comprobar archivos" has come, for the status line: "Comprobando los archivos: 120 de 500
// (1,2 GB de 3,4 GB)".
[[nodiscard]] std::wstring CheckProgressText(const CheckProgress& progress);
// Text for the log's place, which does not wrap: every line longer than `columns` broken at its
// last blank before them.
[[nodiscard]] std::wstring WrappedLines(std::wstring_view text, std::size_t columns);
// An amount of bytes as a player reads it: "512 bytes", "350 KB", "12,5 MB", "3,4 GB".
[[nodiscard]] std::wstring SizeText(std::uint64_t bytes);

// The outcome line of a game that never started (the program ended with 1 and wrote no log): the
// game's program told the player why in its box.
[[nodiscard]] std::wstring NeverStartedLine(std::wstring_view gameName);

// A box's button words, each with an access key ("&Guardar", "&No guardar", "&Cancelar"): the
// first letter of each that no earlier button took, so that Alt and that letter press it.
[[nodiscard]] std::vector<std::wstring> WithAccessKeys(const std::vector<std::wstring>& labels);

struct SettingItem {
    std::wstring value;
    std::wstring text;
};

// One drop-down list: its setting, its items, and which one is chosen.
struct SettingList {
    const SettingChoice* setting = nullptr;
    std::vector<SettingItem> items;
    std::size_t chosen = 0;
};

// A setting's list as a file gives it a value (`found`, none without the key): every value offered,
// in words, and the file's own value where it is none of them, the value the game takes chosen.
[[nodiscard]] SettingList SettingListOf(const SettingChoice& setting, const std::optional<std::wstring>& found);

// A setting's value by its key.
struct SettingValue {
    std::wstring key;
    std::wstring value;
    bool operator==(const SettingValue&) const = default;
};

// The same with the player's unsaved choice of this setting among `kept` chosen instead, where
// there is one: a value the file no longer has becomes an item of its own, so that no choice is
// lost to another program's write.
[[nodiscard]] SettingList SettingListKeeping(const SettingChoice& setting, const std::optional<std::wstring>& found,
                                             const std::vector<SettingValue>& kept);

// What the player changed: each setting chosen at another value than the file gave (`loaded`), in
// the order chosen. An odd value nobody touched is no change, and stays in the file byte for byte.
[[nodiscard]] std::vector<SettingValue> SettingChanges(const std::vector<SettingValue>& loaded,
                                                       const std::vector<SettingValue>& chosen);

// Why "Jugar" could not start the game: the folder has no Velmora.exe, or the system refused to start it.
[[nodiscard]] std::wstring GameProgramMissingText(std::wstring_view folder);
[[nodiscard]] std::wstring GameStartFailedText(std::wstring_view program);

// A failure of a save or a conversion, as one box shows it.
struct WindowFailure {
    std::wstring title;
    std::wstring text;
    std::uint32_t systemError = 0;
};

// What the settings window shows for the game's folder and what the player's actions do to it,
// apart from any widget: the five lists as the file holds them, what changed, the notice about
// a file the game cannot read fully, the run log, and how a game ended.
class SettingsWindowModel {
public:
    SettingsWindowModel(HostServices& host, std::wstring folder);

    // Reads olm.ini anew: each list shows what the engine will get, and nothing is changed.
    void Reload();
    // Reads olm.ini anew, as another program (or the other settings window) may have changed it,
    // and keeps every choice the player made and has not saved: only untouched lists follow the file.
    void ReloadKeepingChoices();

    [[nodiscard]] const std::vector<SettingList>& Lists() const noexcept { return lists_; }
    void Choose(std::size_t list, std::size_t item);
    // Only what the player changed: an odd value nobody touched stays in the file byte for byte.
    [[nodiscard]] std::vector<SettingValue> Changes() const;
    [[nodiscard]] bool HasChanges() const { return !Changes().empty(); }

    [[nodiscard]] FileProblem Problem() const noexcept { return problem_; }
    // The line about a file the game cannot read fully, or the window cannot read or change;
    // empty when there is no such problem.
    [[nodiscard]] std::wstring NoticeText() const { return SettingsNoticeText(problem_, fileUnreadable_, fileTooBig_); }
    // Whether "Convertir el archivo" mends the file.
    [[nodiscard]] bool CanConvert() const noexcept { return problem_ != FileProblem::None; }
    // Before playing with such a file: what happens if it is played as it is, and the three ways.
    [[nodiscard]] std::wstring PlayQuestionText() const { return velmora::PlayQuestionText(problem_, fileBytes_); }
    [[nodiscard]] std::array<const wchar_t*, 3> PlayChoices() const { return velmora::PlayChoices(problem_); }

    // Writes the changes, and only them, over the file as it is now; a missing file is made from
    // the default one first. Afterwards the lists show what the file holds.
    [[nodiscard]] std::optional<WindowFailure> Save();
    // Rewrites the file in the form the game reads; what the player chose stays chosen.
    [[nodiscard]] std::optional<WindowFailure> Convert();

    // Starts `Velmora.exe --play` in the game's folder, remembering the last log as it was.
    // A failure comes as a box's words.
    struct GameStart {
        ProcessStartResult process;
        std::optional<WindowFailure> failure;
    };
    [[nodiscard]] GameStart StartGame();
    // This folder's game while it runs, whoever started it (a shortcut, the other settings window,
    // a start of this window's that found it running): the Velmora.exe that holds its lock, open
    // for waiting on it; null when none runs. From here on GameOutcome tells how that run ended.
    [[nodiscard]] UniqueHostHandle RunningGame();
    // How the game that StartGame started ended, in one line. Velmora.exe ends with 1 and leaves
    // the logs as they were when it could not start the engine (it says why in its own box); any
    // other code with the logs unchanged is the game's, from a run whose log could not be written.
    [[nodiscard]] std::wstring GameOutcome(ExitCode code);
    // After GameOutcome of a start Windows ended for what a prerequisite the game ships brings:
    // that prerequisite, which "Instalar ahora" installs (InstallPrerequisite, off the window's
    // thread: it waits for the installer); none otherwise.
    [[nodiscard]] const std::optional<Prerequisite>& PrerequisiteOffer() const noexcept { return offer_; }
    // How its installer ended, in the outcome line's words; one that did its work is not offered again.
    [[nodiscard]] std::wstring PrerequisiteEnded(const PermittedRun& run);

    // What the window says as it opens of the last run, whoever started it, when it did not end
    // well (the record of runs); empty otherwise.
    [[nodiscard]] std::wstring LastRunOutcome() const;

    [[nodiscard]] RunLogView Log(bool previous) const;
    [[nodiscard]] const std::wstring& Folder() const noexcept { return folder_; }
    [[nodiscard]] const std::wstring& SettingsPath() const noexcept { return settingsPath_; }

private:
    // The value of `key` in the file as the game reads it; none when the file has no entry of it.
    [[nodiscard]] std::optional<std::wstring> FileValue(std::wstring_view key) const;

    HostServices& host_;
    std::wstring folder_;
    std::wstring settingsPath_;
    std::vector<SettingList> lists_;
    std::vector<SettingValue> loaded_;  // each setting's value as the file had it
    // Reads olm.ini anew; the choices `kept` stay chosen.
    void ReloadWith(const std::vector<SettingValue>& kept);
    FileProblem problem_ = FileProblem::None;
    std::string fileBytes_;
    bool fileTooBig_ = false;      // the file's bytes are not held: it is larger than the window holds
    bool fileUnreadable_ = false;  // the file is there, but another program keeps it from being read
    std::optional<RunLogState> logBeforeGame_;
    std::optional<Prerequisite> offer_;
    std::wstring runAnnouncement_;  // the name the running game is announced under, once asked
};

}  // namespace velmora
