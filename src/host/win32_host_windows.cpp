// The Win32 host's windows and boxes: the error boxes, opening a file as the player's system
// would, bringing a program's window to the front, and how this program was started.
#include "host/win32_host_services.h"

// First: it brings <windows.h> in as this file wants it (lean, without min and max), and the
// helpers the Win32 host's files share.
#include "host/win32_host_internal.h"

#include <optional>
#include <vector>

namespace velmora {
namespace {
// Every box: an error icon, and in front, though Explorer or the launcher window started us.
constexpr UINT kErrorBoxStyle = MB_ICONERROR | MB_SETFOREGROUND;

using MessageBoxFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
using CoInitializeExFunction = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFunction = void(WINAPI*)();

// <objbase.h>'s COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE, as ShellExecuteW's documentation
// asks; the lean <windows.h> leaves COM's headers out.
constexpr DWORD kComForTheShell = 0x2 | 0x4;

MessageBoxFunction LoadMessageBox() {
    return LoadSystemFunction<MessageBoxFunction>(L"user32.dll", "MessageBoxW");
}

}  // namespace

void Win32HostServices::ShowErrorMessage(const std::wstring& text, const std::wstring& caption) {
    if (const auto messageBox = LoadMessageBox()) {
        static_cast<void>(messageBox(nullptr, text.c_str(), caption.c_str(), kErrorBoxStyle));
    }
}

BoxAnswer Win32HostServices::AskErrorQuestion(const std::wstring& text, const std::wstring& caption) {
    const auto messageBox = LoadMessageBox();
    if (!messageBox) {
        return BoxAnswer::NotShown;
    }
    switch (messageBox(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_DEFBUTTON1 | kErrorBoxStyle)) {
        case IDYES:
            return BoxAnswer::Yes;
        case IDNO:
            return BoxAnswer::No;
        default:
            return BoxAnswer::NotShown;
    }
}

bool Win32HostServices::StartedFromShortcut() {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ::GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_TITLEISLINKNAME) != 0;
}

bool Win32HostServices::OpenWithSystem(const std::wstring& path) {
    // shell32 and ole32, like user32, only when they are needed: most runs never open anything.
    const auto shellExecute = LoadSystemFunction<ShellExecuteFunction>(L"shell32.dll", "ShellExecuteW");
    if (!shellExecute) {
        return false;
    }
    // ShellExecuteW may hand the work to a shell extension, which needs COM on this thread.
    const auto initialize = LoadSystemFunction<CoInitializeExFunction>(L"ole32.dll", "CoInitializeEx");
    const auto uninitialize = LoadSystemFunction<CoUninitializeFunction>(L"ole32.dll", "CoUninitialize");
    const bool comReady =
        initialize != nullptr && uninitialize != nullptr && SUCCEEDED(initialize(nullptr, kComForTheShell));
    // Above 32 is success; 31 (SE_ERR_NOASSOC) is a fresh system without a program for the kind.
    const auto result =
        reinterpret_cast<INT_PTR>(shellExecute(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (comReady) {
        uninitialize();
    }
    return result > 32;
}

namespace {
using EnumWindowsFunction = BOOL(WINAPI*)(WNDENUMPROC, LPARAM);
using WindowProcessFunction = DWORD(WINAPI*)(HWND, LPDWORD);
using WindowQuestionFunction = BOOL(WINAPI*)(HWND);
using ShowWindowFunction = BOOL(WINAPI*)(HWND, int);
using AllowForegroundFunction = BOOL(WINAPI*)(DWORD);

struct WindowSearch {
    const std::wstring* programPath;
    WindowProcessFunction processOf;
    WindowQuestionFunction isVisible;
    HWND found;
    DWORD process;
};

// Whether a process was started from the file at `path` (its image, by its full name).
bool ProcessRuns(DWORD process, const std::wstring& path) {
    HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) {
        return false;
    }
    const UniqueHandle owned(handle);
    std::vector<wchar_t> image(32768);
    auto size = static_cast<DWORD>(image.size());
    if (!::QueryFullProcessImageNameW(owned.get(), 0, image.data(), &size)) {
        return false;
    }
    return ::CompareStringOrdinal(image.data(), static_cast<int>(size), path.c_str(), static_cast<int>(path.size()),
                                  TRUE) == CSTR_EQUAL;
}

BOOL CALLBACK LookAtWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD process = 0;
    if (!search.isVisible(window) || search.processOf(window, &process) == 0 ||
        !ProcessRuns(process, *search.programPath)) {
        return TRUE;
    }
    search.found = window;
    search.process = process;
    return FALSE;
}

}  // namespace

bool Win32HostServices::BringProgramWindowToFront(const std::wstring& programPath) {
    const auto enumWindows = LoadSystemFunction<EnumWindowsFunction>(L"user32.dll", "EnumWindows");
    const auto processOf = LoadSystemFunction<WindowProcessFunction>(L"user32.dll", "GetWindowThreadProcessId");
    const auto isVisible = LoadSystemFunction<WindowQuestionFunction>(L"user32.dll", "IsWindowVisible");
    const auto isIconic = LoadSystemFunction<WindowQuestionFunction>(L"user32.dll", "IsIconic");
    const auto showWindow = LoadSystemFunction<ShowWindowFunction>(L"user32.dll", "ShowWindow");
    const auto toFront = LoadSystemFunction<WindowQuestionFunction>(L"user32.dll", "SetForegroundWindow");
    const auto allow = LoadSystemFunction<AllowForegroundFunction>(L"user32.dll", "AllowSetForegroundWindow");
    if (!enumWindows || !processOf || !isVisible || !isIconic || !showWindow || !toFront || !allow) {
        return false;
    }
    WindowSearch search{&programPath, processOf, isVisible, nullptr, 0};
    static_cast<void>(enumWindows(&LookAtWindow, reinterpret_cast<LPARAM>(&search)));
    if (search.found == nullptr) {
        return false;
    }
    // The player just started this program, so it holds the foreground: handed on to the game.
    static_cast<void>(allow(search.process));
    if (isIconic(search.found)) {
        static_cast<void>(showWindow(search.found, SW_RESTORE));
    }
    static_cast<void>(toFront(search.found));
    return true;
}

bool Win32HostServices::OpenInNotepad(const std::wstring& path) {
    // From the system folder by its full path: never a notepad.exe lying in the game's folder.
    wchar_t system[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    const std::wstring program = std::wstring(system, length) + L"\\notepad.exe";
    std::wstring commandLine = L"\"" + program + L"\" \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started)) {
        return false;
    }
    static_cast<void>(::CloseHandle(started.hThread));
    static_cast<void>(::CloseHandle(started.hProcess));
    return true;
}

}  // namespace velmora
