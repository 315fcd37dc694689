// The box a player who started the game from a shortcut gets when it crashed or could not start.
#include "engine/crash_report.h"
#include "engine/engine_environment.h"
#include "engine/installation_check.h"
#include "engine/missing_dlls.h"
#include "engine/prerequisites.h"
#include "engine/windows_lacks.h"
#include "host/ascii_case.h"
#include "host/box_caption.h"
#include "host/folder_path.h"
#include "launcher/launcher_mode.h"

namespace velmora {
namespace {

// Whether a file of the game named `dll` (in any of its folders, in any letter case) is among the
// listed files that are missing.
bool IsMissingGameFile(const std::vector<ListedFileProblem>& problems, const std::wstring& dll) {
    for (const auto& problem : problems) {
        if (problem.missing && EqualsIgnoringAsciiCase(FileNameOf(problem.path), dll)) {
            return true;
        }
    }
    return false;
}

// "Crear informe" from the box: the settings window's program makes the report (this program
// carries none of its own) and says where it is; the box's run waits for it.
void MakeReport(HostServices& host, const std::wstring& gameFolder, const std::wstring& caption) {
    const auto started = StartSettingsWindow(host, gameFolder, kMakeReportArgument);
    if (!started.started) {
        host.ShowErrorMessage(kReportNotMadeText, caption);
        return;
    }
    static_cast<void>(host.WaitForExitCode(started.process.Get()));
}

// The box of a start that lacked what a prerequisite the game ships brings: it offers to install
// it now, and says how that ended.
void OfferPrerequisite(HostServices& host, const std::wstring& text, const std::wstring& caption,
                       const std::wstring& gameFolder, const Prerequisite& prerequisite, bool reportOffered) {
    const auto offer = text + L"\n\n" + PrerequisiteOfferText(prerequisite);
    const auto answer = reportOffered
                            ? host.AskErrorChoiceOfThree(offer, caption, kInstallNowButton, kCreateReportButton, kCloseButton)
                            : host.AskErrorChoice(offer, caption, kInstallNowButton, kCloseButton);
    if (answer == BoxAnswer::No && reportOffered) {
        MakeReport(host, gameFolder, caption);
        return;
    }
    if (answer != BoxAnswer::Yes) {
        return;
    }
    const auto run = InstallPrerequisite(host, gameFolder, prerequisite);
    const auto said = PrerequisiteAfterwardsText(prerequisite, run);
    if (PrerequisiteEndOf(run) == PrerequisiteEnd::Failed) {
        host.ShowErrorMessage(said, caption);
    } else {
        host.ShowInformationMessage(said, caption);
    }
}

}  // namespace

void ReportCrashToShortcutPlayer(HostServices& host, ExitCode code, bool startedFromShortcut,
                                 const std::optional<std::wstring>& runLogPath, const std::wstring& gameFolder,
                                 const std::wstring& enginePath, const std::wstring& crashPlace) {
    if (!startedFromShortcut || !IsCrashExitCode(code)) {
        return;
    }
    const bool neverStarted = IsStartCrashCode(code);
    // Only a game that could not start has its files looked at: a crash while playing is no missing file.
    std::vector<ListedFileProblem> problems;
    std::wstring fileProblems;
    if (neverStarted) {
        if (const auto list = ReadFileList(host, gameFolder)) {
            problems = QuickCheckFiles(host, gameFolder, list->files);
            fileProblems = QuickCheckWords(problems, *list, false);
        }
    }
    // Only a start the loader ended for a DLL has the engine's DLLs looked for: a normal start
    // never pays for it. The engine got this program's PATH. A DLL of the game's own that is
    // gone is said with the game's files, not as one Windows lacks.
    std::wstring windowsLacks;
    std::optional<Prerequisite> offer;
    if (IsDllStartFailure(code)) {
        const DllSearch search{enginePath, gameFolder, BinDirectoryOf(gameFolder), host.ReadEnvironmentVariable(L"PATH")};
        auto found = FindWhatTheEngineLacks(host, search);
        std::erase_if(found.lacks, [&problems](const DllLack& lack) {
            return lack.kind == DllLackKind::NotFound && IsMissingGameFile(problems, lack.dll);
        });
        windowsLacks = WhatWindowsLacksText(found, gameFolder);
        offer = PrerequisiteFor(found, ReadGamePrerequisites(host, gameFolder));
    }
    // What else the box says: what Windows lacks for a start it ended, where a crash happened.
    const std::wstring& known = windowsLacks.empty() ? crashPlace : windowsLacks;
    const auto caption = BoxCaption(host, neverStarted ? kStartCrashArea : kCrashArea);
    // The report, where the settings window's program is there to make it.
    const bool reportOffered = host.PathExists(JoinPath(gameFolder, kSettingsWindowProgram));
    // Installing what it lacks comes before the log of a start that could not run.
    if (offer) {
        OfferPrerequisite(host, StartCrashText(code, fileProblems, known), caption, gameFolder, *offer, reportOffered);
        return;
    }
    // A game Windows never started wrote nothing: no empty log to offer.
    const bool logOffered = runLogPath && !(neverStarted && host.FileSize(*runLogPath).value_or(0) == 0);
    if (!logOffered) {
        const auto text = runLogPath ? StartCrashText(code, fileProblems, known)
                                     : CrashReportTextWithoutLog(code, fileProblems, known);
        if (!reportOffered) {
            host.ShowErrorMessage(text, caption);
        } else if (host.AskErrorChoice(text + L"\n\n" + kReportOfferText, caption, kCreateReportButton, kCloseButton) ==
                   BoxAnswer::Yes) {
            MakeReport(host, gameFolder, caption);
        }
        return;
    }
    const auto text = CrashReportText(code, *runLogPath, fileProblems, known, reportOffered);
    const auto answer = reportOffered
                            ? host.AskErrorChoiceOfThree(text, caption, kOpenLogButton, kCreateReportButton, kCloseButton)
                            : host.AskErrorQuestion(text, caption);
    if (answer == BoxAnswer::No && reportOffered) {
        MakeReport(host, gameFolder, caption);
    } else if (answer == BoxAnswer::Yes) {
        // A fresh system may have no program for ".log": Notepad is always there.
        if (!host.OpenWithSystem(*runLogPath)) {
            static_cast<void>(host.OpenInNotepad(*runLogPath));
        }
    }
}

}  // namespace velmora
