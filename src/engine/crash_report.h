#pragma once

#include <optional>
#include <string>

#include "host/host_services.h"

namespace velmora {

// The area of a crash box's caption: "<game> - El juego se cerró" (BoxCaption), and of the box
// of a game Windows could not start: "<game> - El juego no pudo iniciarse".
inline constexpr wchar_t kCrashArea[] = L"El juego se cerró";
inline constexpr wchar_t kStartCrashArea[] = L"El juego no pudo iniciarse";

// Windows ends a process that dies of an exception, or cannot load, with an NTSTATUS error
// (0xC0000000 to 0xCFFFFFFF), with one of the processor's exceptions 0x80000001 to 0x80000004
// (guard page, misalignment, breakpoint, single step), or with the code of a software exception
// its runtime raised (0xE0000000 to 0xEFFFFFFF: 0xE06D7363 for C++, 0xE0434352 for .NET). Every
// other code is the game's own: a `return -1` arrives as 0xFFFFFFFF and is no crash.
[[nodiscard]] bool IsCrashExitCode(ExitCode code) noexcept;

// The crash codes of a game that never ran: Windows could not load it (a DLL missing, of the
// wrong kind, or failing to start).
[[nodiscard]] bool IsStartCrashCode(ExitCode code) noexcept;

// What a crash code means to a player, written to follow the box's first words; a general
// sentence for the codes without one.
[[nodiscard]] std::wstring CrashMeaning(ExitCode code);

// How a game that ran ended, in one line a player can read and quote to support: a game's own
// code in decimal (a negative one, 0x80000000 and above, as the game returned it), a crash code in hex as Windows
// and every support page write it, each with what it means where that is known.
[[nodiscard]] std::wstring ExitCodeLine(ExitCode code);

// "0xC0000005": how Windows, its event log and every support page write these codes.
[[nodiscard]] std::wstring HexCode(ExitCode code);

// A game that never started, in the outcome line's words without the advice to reinstall:
// "El juego no pudo iniciarse (código 0xC0000135): falta un archivo DLL que necesita."
[[nodiscard]] std::wstring StartCrashLine(ExitCode code);

// The crash box: what happened, the code, what else is known (`known`, may be empty: for a start,
// what the player's Windows lacks, WhatWindowsLacksText; for a crash, where it happened,
// CrashPlaceText), the game's files that are missing or changed (the quick check's words, for a game
// that could not start; may be empty), where the log is, and whether to open it, or, with
// `reportOffered`, to open it or make a report for the game's support. "Reinstala el juego" only
// where a file of the game is missing or changed: a reinstall brings back nothing else.
[[nodiscard]] std::wstring CrashReportText(ExitCode code, const std::wstring& runLogPath,
                                           const std::wstring& fileProblems = {},
                                           const std::wstring& known = {}, bool reportOffered = false);

// The box's buttons with words of their own, and what a box without a log to open says of the report.
inline constexpr wchar_t kOpenLogButton[] = L"&Abrir el registro";
inline constexpr wchar_t kCreateReportButton[] = L"Crear &informe";
inline constexpr wchar_t kCloseButton[] = L"&Cerrar";
inline constexpr wchar_t kReportOfferText[] =
    L"Si vas a escribir al soporte del juego, «Crear informe» guarda en tu escritorio un informe con lo que "
    L"necesita saber.";
inline constexpr wchar_t kReportNotMadeText[] = L"No se pudo crear el informe: falta la ventana de ajustes del juego.";
// The same box when no log of this run could be written anywhere: nothing to offer, and no word
// of a log that holds another run.
[[nodiscard]] std::wstring CrashReportTextWithoutLog(ExitCode code, const std::wstring& fileProblems = {},
                                                     const std::wstring& known = {});
// The box of a game that never started and wrote nothing: no log to offer.
[[nodiscard]] std::wstring StartCrashText(ExitCode code, const std::wstring& fileProblems = {},
                                          const std::wstring& known = {});

// After the engine has ended: a player who started the game from a shortcut has no console
// and no settings window to tell them it crashed, so a crash gets one box offering the log and,
// where the settings window's program is there to make it, a report for the game's support.
// Anyone else (a script, a console, the settings window) sees nothing. The exit code is never
// changed by it. `runLogPath` is the log this very run wrote, none when it could write none. For
// a game that could not start, the box names the files of `gameFolder` its list says are missing
// or changed; for one ended for a DLL, what the player's Windows lacks of what `enginePath` needs.
// `crashPlace` (CrashPlaceText; may be empty) says where a crash happened and its dump.
void ReportCrashToShortcutPlayer(HostServices& host, ExitCode code, bool startedFromShortcut,
                                 const std::optional<std::wstring>& runLogPath, const std::wstring& gameFolder,
                                 const std::wstring& enginePath, const std::wstring& crashPlace = {});

}  // namespace velmora
