#pragma once

#include <string>

#include "host/host_services.h"

namespace velmora {

inline constexpr wchar_t kCrashCaption[] = L"Velmora - El juego se cerró";

// Windows ends a process that dies of an exception, or cannot load, with an NTSTATUS error
// (0xC0000000 and above); a game's own exit codes stay below.
[[nodiscard]] bool IsCrashExitCode(ExitCode code) noexcept;

// What a crash code means to a player; a general sentence for the codes without one.
[[nodiscard]] std::wstring CrashMeaning(ExitCode code);

// The crash box: what happened, the code, where the log is, and whether to open it.
[[nodiscard]] std::wstring CrashReportText(ExitCode code, const std::wstring& runLogPath);

// After the engine has ended: a player who started the game from a shortcut has no console
// and no settings window to tell them it crashed, so a crash gets one box offering the log.
// Anyone else (a script, a console, the settings window) sees nothing. The exit code is never
// changed by it.
void ReportCrashToShortcutPlayer(HostServices& host, ExitCode code, const std::wstring& runLogPath);

}  // namespace velmora
