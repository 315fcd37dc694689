#pragma once

// "Crear informe": one UTF-8 text file on the player's desktop that holds what a studio's support
// needs to start looking, with nothing sent anywhere.

#include <optional>
#include <string>
#include <string_view>

#include <utility>
#include <vector>

#include "engine/installation_check.h"
#include "engine/run_record.h"
#include "host/host_services.h"
#include "window/report_files.h"
#include "window/report_privacy.h"
#include "window/run_log_view.h"

namespace velmora {

// What the window knows of itself and of the game that the folder does not say.
struct ReportFacts {
    std::wstring gameName;
    std::wstring version;     // the release's version
    std::wstring identifier;  // the game's identifier, the uninstall entry's key
    // How the last game this window started ended, in the outcome line's words; none when this
    // window started none.
    std::optional<std::wstring> lastOutcome;
    // The words of the last "Comprobar archivos" this window ran to its end, and when it started;
    // none when it ran none, and the report gives the quick check by sizes instead.
    std::optional<std::wstring> lastFullCheck;
    LocalTime lastFullCheckTime{};
    // Which Velmora the game ships: the commit it was built from; empty where unknown.
    std::wstring launcherBuild;
    // The files the studio asks every report to carry, as the release names them (report_files.h).
    std::wstring reportFiles;
};

// "Informe de La Sombra del Ñandú 2026-12-16 10-42.txt": the game and the time, and only characters
// a file name may hold.
[[nodiscard]] std::wstring SupportReportFileName(std::wstring_view gameName, const LocalTime& now);

// What a report tells of the folder and the machine, gathered now.
struct ReportMaterial {
    LocalTime now{};
    std::optional<int> utcOffset;  // minutes: every time of the report is the player's local one
    std::wstring windowsVersion;  // "Windows 10.0, compilación 19045"
    std::optional<std::wstring> wineVersion;  // "8.0" under Wine or Proton
    std::wstring folder;
    std::optional<FileTail> settingsTail;  // olm.ini's end, kSettingsFileShown bytes; none without the file
    std::vector<std::pair<std::wstring, std::wstring>> engineValues;  // what the engine gets of the settings
    RunLogView lastLog;
    RunLogView previousLog;  // `previous` false: there is no previous run's log
    bool errorLogExists = false;
    std::optional<FileTail> errorLogTail;  // none where it is there but cannot be read
    std::optional<FileList> files;         // none without a list
    std::vector<ListedFileProblem> quickProblems;
    // What the player's Windows lacks of what the engine needs (WhatWindowsLacksLine); none where
    // no engine was there to look at.
    std::optional<std::wstring> windowsLacks;
    std::vector<RecordedRun> runs;  // the record of the last runs, oldest first
    MachineFacts machine;
    std::optional<bool> fromSetup;  // the folder holds the setup's record of installed files
    std::vector<ReportedFile> studioFiles;  // of the files the studio asks for, those there
    PlayerNames names;
};
inline constexpr std::size_t kSettingsFileShown = 64 * 1024;
inline constexpr wchar_t kErrorLogName[] = L"olm_launcher_error.log";

// Where the game's players get help, as a player reads it: a mail address without "mailto:" and
// anything after it, a web address without its scheme and its last "/"; empty for none.
[[nodiscard]] std::wstring SupportAddressShown(std::wstring_view supportUrl);
// The line beside "Crear informe": "Envía este archivo a soporte@estudio.example"; empty where
// the game names no place for its support.
[[nodiscard]] std::wstring SendReportToText(std::wstring_view supportUrl);

// What the player reads once the report is written: where it is, where to send it, and the dump
// of the last run's crash (a full path; none without one) to attach beside it.
[[nodiscard]] std::wstring ReportSavedText(const std::wstring& path, std::wstring_view supportUrl,
                                           const std::optional<std::wstring>& dumpPath);

// The report's text from what the window knows and what was gathered (see SupportReportText).
[[nodiscard]] std::wstring SupportReportTextOf(const ReportFacts& facts, const ReportMaterial& material);

// The report's text: the game, Velmora and Windows, the folder (the player's profile folder
// written as %USERPROFILE%, here and everywhere in it), olm.ini as it is and the five values the
// engine would get from it, how the last run ended, the last two runs' logs with their times, the
// window's error log, and the quick check of the game's files.
[[nodiscard]] std::wstring SupportReportText(HostServices& host, const std::wstring& folder, const ReportFacts& facts);

// The name of a report's file when earlier ones of the same minute are there: the first as
// SupportReportFileName gives it, then "… (2).txt" and on, up to kReportCopies names in all.
inline constexpr unsigned kReportCopies = 99;
[[nodiscard]] std::wstring SupportReportCopyName(const std::wstring& firstName, unsigned copy);

// The report's bytes: UTF-8 with its mark, so Notepad of any Windows reads the accents, and
// Windows' line ends.
[[nodiscard]] std::string SupportReportBytes(std::wstring_view text);

struct ReportWritten {
    std::optional<std::wstring> path;  // where it was written; none when it could not be
    std::uint32_t error = 0;           // the system error then
};

// Writes the report on the desktop (UTF-8 with its mark, so Notepad of any Windows reads the
// accents; Windows' line ends), under a name of its own: an earlier report is never replaced.
[[nodiscard]] ReportWritten WriteSupportReport(HostServices& host, const std::wstring& folder,
                                               const ReportFacts& facts);

}  // namespace velmora
