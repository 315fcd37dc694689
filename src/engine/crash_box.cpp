// The box a player who started the game from a shortcut gets when it crashed or could not start.
#include "engine/crash_report.h"
#include "engine/engine_environment.h"
#include "engine/installation_check.h"
#include "engine/missing_dlls.h"
#include "engine/windows_lacks.h"
#include "host/box_caption.h"

namespace velmora {

void ReportCrashToShortcutPlayer(HostServices& host, ExitCode code, bool startedFromShortcut,
                                 const std::optional<std::wstring>& runLogPath, const std::wstring& gameFolder,
                                 const std::wstring& enginePath) {
    if (!startedFromShortcut || !IsCrashExitCode(code)) {
        return;
    }
    const bool neverStarted = IsStartCrashCode(code);
    // Only a game that could not start has its files looked at: a crash while playing is no missing file.
    const auto fileProblems = neverStarted ? InstallationCheckText(host, gameFolder) : std::wstring{};
    // Only a start the loader ended for a DLL has the engine's DLLs looked for: a normal start
    // never pays for it. The engine got this program's PATH.
    std::wstring windowsLacks;
    if (IsDllStartFailure(code)) {
        const DllSearch search{enginePath, gameFolder, BinDirectoryOf(gameFolder), host.ReadEnvironmentVariable(L"PATH")};
        windowsLacks = WhatWindowsLacksText(FindWhatTheEngineLacks(host, search), gameFolder);
    }
    const auto caption = BoxCaption(host, neverStarted ? kStartCrashArea : kCrashArea);
    if (!runLogPath) {
        host.ShowErrorMessage(CrashReportTextWithoutLog(code, fileProblems, windowsLacks), caption);
        return;
    }
    // A game Windows never started wrote nothing: no empty log to offer.
    if (neverStarted && host.FileSize(*runLogPath).value_or(0) == 0) {
        host.ShowErrorMessage(StartCrashText(code, fileProblems, windowsLacks), caption);
        return;
    }
    if (host.AskErrorQuestion(CrashReportText(code, *runLogPath, fileProblems, windowsLacks), caption) ==
        BoxAnswer::Yes) {
        // A fresh system may have no program for ".log": Notepad is always there.
        if (!host.OpenWithSystem(*runLogPath)) {
            static_cast<void>(host.OpenInNotepad(*runLogPath));
        }
    }
}

}  // namespace velmora
