#pragma once

// The settings window's parts around its one class (win32_settings_window.cpp): its boxes, the
// small helpers of its controls, and the threads of the file check and of the wait for the game.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// The common controls' declarations build on windows.h.
#include <commctrl.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/full_check.h"
#include "host/host_services.h"

namespace velmora {
struct WindowFailure;
}

namespace velmora::window {

// Posted by the thread that waits for the game: wParam the exit code, lParam 1 when it was read.
constexpr UINT kGameEndedMessage = WM_APP + 1;
// From the file check's thread: how far it has come (in the check itself), and that it has ended.
constexpr UINT kCheckProgressMessage = WM_APP + 2;
constexpr UINT kCheckEndedMessage = WM_APP + 3;
// From the thread that waits for a prerequisite's installer: wParam its exit code, lParam how it
// ended (PermittedRun::Kind).
constexpr UINT kPrerequisiteEndedMessage = WM_APP + 4;
// How often the window looks for this folder's game started elsewhere (a shortcut, the other
// settings window), so that it never offers to play a game that runs.
constexpr UINT_PTR kRunningGameTimer = 1;
constexpr UINT kRunningGameCheckMs = 1000;
// How often the check tells the window how far it is, at most.
constexpr ULONGLONG kCheckProgressMilliseconds = 100;
// The check's words fit the log's place, which does not wrap, in lines of this many characters.
constexpr std::size_t kCheckResultColumns = 72;

// The text with "&" before the first `key`: that letter becomes the control's access key.
[[nodiscard]] std::wstring WithAccessKey(std::wstring text, wchar_t key);
[[nodiscard]] std::wstring WithWindowsLineEnds(const std::wstring& text);
// A group box's title in the system's text colour, as every other label (see the definition).
void DrawInSystemColours(HWND control);
// "Envía este archivo a <address>", where the game names an address for its support; else nothing.
[[nodiscard]] std::wstring SendReportToText();

// The window's boxes, owned by `owner`, in the window's words only: no button of the system's own
// language.
// A question with three buttons, the last one the way back (Cancelar): the index of the one pressed;
// closing the box is the last one too.
[[nodiscard]] int ChooseInBox(HostServices& host, HWND owner, const wchar_t* title, const std::wstring& text,
                              const std::array<const wchar_t*, 3>& choices, int defaultChoice);
// A failure's words, with the system's error number where there is one.
[[nodiscard]] std::wstring FailureText(const WindowFailure& failure);
void TellInBox(HostServices& host, HWND owner, const WindowFailure& failure);
// Sí or No, "No" the default. True for Sí.
[[nodiscard]] bool AskInBox(HostServices& host, HWND owner, const WindowFailure& failure, const wchar_t* question);

struct GameWait {
    HostServices* host;
    HWND window;
    NativeHandle process;
};

// Waits off the window's thread, so the window stays alive while the game runs; posts
// kGameEndedMessage. Takes `parameter`, a new GameWait, as its own.
DWORD WINAPI WaitForGame(void* parameter);

// "Comprobar archivos" off the window's thread, so the window stays usable while every file is
// hashed. The window and the thread share it: a stop or a close never waits for the thread (a read
// may block for good on a device or a dead share), so the last of the two to let go frees it.
struct FileCheck;
void LetGo(FileCheck* check) noexcept;
struct LetGoOfCheck {
    void operator()(FileCheck* check) const noexcept { LetGo(check); }
};
using HeldCheck = std::unique_ptr<FileCheck, LetGoOfCheck>;

struct FileCheck {
    // The window and the thread.
    std::atomic<int> holders{2};
    HostServices* host;
    HWND window;
    // Which check this is: the window tells a check it let go from the one under way by it.
    unsigned number = 0;
    std::wstring folder;
    FileList list;
    std::atomic<bool> cancelled{false};
    // The thread's own: when it last told the window how far it is.
    std::atomic<ULONGLONG> lastProgress{0};
    // The window's own: the totals, and how far the last message said the check has come.
    CheckProgress progress;
    // Written by the thread; read by the window only once the thread has ended.
    FullCheck result;
};

// The check's thread: posts kCheckProgressMessage and, unless stopped, kCheckEndedMessage.
DWORD WINAPI RunFileCheck(void* parameter);

}  // namespace velmora::window
