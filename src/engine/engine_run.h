#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/host_services.h"

namespace velmora {

// The area of a failed start's caption: "<game> - Error de inicio" (BoxCaption).
inline constexpr wchar_t kStartFailureArea[] = L"Error de inicio";
// A start from a shortcut while this folder's game is still starting or runs without a window.
inline constexpr wchar_t kAlreadyRunningText[] =
    L"El juego ya se está iniciando o ya está en marcha. Espera a que aparezca su ventana.";
inline constexpr wchar_t kUnreadableExitCodeText[] = L"No se pudo leer el código de salida del motor del juego.";

// The start-failure box: the path and the system error, then what the player can do about it
// for the errors that have an answer.
[[nodiscard]] std::wstring StartFailureText(const std::wstring& enginePath, std::uint32_t error);

// The no-engine box: its fixed text, then what the player can do about it: the files of the
// game's folder its list says are missing or changed, and how to get them back, where it has a
// list; else to reinstall.
[[nodiscard]] std::wstring NoEngineText(HostServices& host, const std::wstring& executableDirectory);

// The name of the lock an installation's engine runs under: a mutex in the session's namespace
// (one per player), named from what the file system calls the folder, whatever path reaches it.
[[nodiscard]] std::wstring EngineRunLockName(HostServices& host, const std::wstring& executableDirectory);
// The name the Velmora.exe holding that lock announces its process under (HostServices::
// AnnounceThisProcess), for as long as it holds it.
[[nodiscard]] std::wstring EngineRunAnnouncementName(const std::wstring& lockName);

// Starts the engine hidden with its output in the run log beside the program,
// bound to this program's lifetime, waits for it and returns its exit code;
// 1 after the error box when it cannot start or its exit code cannot be read. While this
// installation's engine already runs, it starts none: the running game comes to the front and
// the result is 0.
// With crash dumps (the release's VELMORA_CRASH_DUMPS) this program is the engine's debugger: a
// crash leaves a minidump in the game's crash folder, and the box and the record of runs say
// where it happened.
#ifndef VELMORA_CRASH_DUMPS
#define VELMORA_CRASH_DUMPS 0
#endif
struct EngineRunOptions {
    bool crashDumps = VELMORA_CRASH_DUMPS != 0;
};
// Set to 1, the engine runs under this program's debugger under Wine too (docs/studios.md).
inline constexpr wchar_t kCrashDumpsUnderWine[] = L"VELMORA_CRASH_DUMPS_UNDER_WINE";
[[nodiscard]] ExitCode RunEngine(HostServices& host, const std::wstring& commandLine,
                                 const std::wstring& executableDirectory, const std::wstring& enginePath,
                                 EngineRunOptions options = {});

// The whole run in Engine mode; `programPath` is the running program's own file.
[[nodiscard]] ExitCode RunEngineMode(HostServices& host, const std::wstring& programPath,
                                     const std::wstring& executableDirectory,
                                     const std::vector<std::wstring>& passThrough, ArgumentVector arguments);

}  // namespace velmora
