#pragma once

#include <string>
#include <string_view>

#include "host/host_services.h"

namespace velmora {

inline constexpr wchar_t kLauncherFailureText[] =
    L"No se pudo abrir el launcher. Comprueba que olm_launcher.py y olm_launcher.pyw y olm_settings.py "
    L"esten junto al ejecutable y que Python con PySide6 este instalado y disponible en PATH.";
// The area of the launcher's box's caption: "<game> - Launcher" (BoxCaption).
inline constexpr wchar_t kLauncherArea[] = L"Launcher";

// Starts the graphical launcher beside the program, through pythonw, failing that
// through python, and failing both through the Python launcher for Windows (pyw -3);
// true when one of them started. Never waits for it. Each is searched for beside the
// program, then in the system folders and PATH, never in the caller's current folder,
// and the App Installer's "get Python from the Store" stub counts as no Python.
[[nodiscard]] bool TryLaunchGui(HostServices& host, const std::wstring& executableDirectory);

// The settings window that needs no Python, beside the program.
inline constexpr wchar_t kSettingsWindowProgram[] = L"VelmoraAjustes.exe";

// Its argument by which it makes the support report without the window, and says where.
inline constexpr wchar_t kMakeReportArgument[] = L"--informe";

// Starts that window's program in the program's folder, with `arguments` after its path.
[[nodiscard]] ProcessStartResult StartSettingsWindow(HostServices& host, const std::wstring& executableDirectory,
                                                     std::wstring_view arguments = {});

// Starts that window in the program's folder; true when it started. Never waits for it.
[[nodiscard]] bool TryStartSettingsWindow(HostServices& host, const std::wstring& executableDirectory);

// The launcher box: its fixed text, how to get the window, and whether to play now.
[[nodiscard]] std::wstring LauncherFailureQuestion();

// Whether the program runs alone from a temporary folder, as a ZIP viewer (Explorer's, 7-Zip's,
// WinRAR's) runs a program double-clicked inside a ZIP that was not unpacked: no launcher script,
// no settings window and no engine beside it, and its folder inside TEMP (or TMP).
[[nodiscard]] bool StartedFromInsideAZip(HostServices& host, const std::wstring& executableDirectory);
// What the launcher box says then, after its fixed text: unpack the ZIP first. Nothing to play.
[[nodiscard]] std::wstring UnpackTheZipFirstText(std::wstring_view gameName);

// The whole run in Launcher mode: 0 when the launcher or the settings window started. Otherwise
// the box asks whether
// to play now: "Sí" runs Engine mode as "--play" would and returns its code; "No" returns 1.
// `programPath` is the running program's own file.
[[nodiscard]] ExitCode RunLauncherMode(HostServices& host, const std::wstring& programPath,
                                       const std::wstring& executableDirectory, ArgumentVector arguments);

}  // namespace velmora
