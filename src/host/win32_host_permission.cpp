// The Win32 host's boxes with buttons of their own words, and programs run with Windows'
// permission prompt: a prerequisite's installer, which installs for the whole machine.
#include "host/win32_host_services.h"

// First: it brings <windows.h> in as this file wants it, and the helpers the host's files share.
#include "host/win32_host_internal.h"

#include <shellapi.h>

namespace velmora {
namespace {

using SetHookFunction = HHOOK(WINAPI*)(int, HOOKPROC, HINSTANCE, DWORD);
using NextHookFunction = LRESULT(WINAPI*)(HHOOK, int, WPARAM, LPARAM);
using UnhookFunction = BOOL(WINAPI*)(HHOOK);
using SetItemTextFunction = BOOL(WINAPI*)(HWND, int, LPCWSTR);
using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

// The box being opened on this thread, and the words its buttons get as it appears: a
// message box's buttons say "Sí" and "No" in Windows' own language, and only a hook of the
// thread's windows reaches them before they are drawn.
struct ButtonWords {
    HHOOK hook = nullptr;
    // The buttons' identifiers and their words; a null word for a button the box does not have.
    int ids[3] = {};
    const wchar_t* words[3] = {};
    NextHookFunction next = nullptr;
    SetItemTextFunction setText = nullptr;
};
// Not thread_local: that would bring MinGW's thread-local emulation into the program. Boxes are
// shown on one thread at a time: the program's own, or a window's.
ButtonWords tButtons;

LRESULT CALLBACK RenameButtons(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && tButtons.setText != nullptr) {
        const auto box = reinterpret_cast<HWND>(wParam);
        for (int i = 0; i < 3; ++i) {
            if (tButtons.words[i] != nullptr) {
                static_cast<void>(tButtons.setText(box, tButtons.ids[i], tButtons.words[i]));
            }
        }
        tButtons.setText = nullptr;  // the box's own windows come after: they keep their words
    }
    return tButtons.next(tButtons.hook, code, wParam, lParam);
}

// A message box of `buttons` (MB_OKCANCEL, MB_YESNOCANCEL) whose buttons `ids` say `words`; the
// box's own answer (0 when it could not be shown), or -1 when its buttons could not get their words.
int AskWithButtonWords(const std::wstring& text, const std::wstring& caption, UINT buttons, const int (&ids)[3],
                       const wchar_t* const (&words)[3]) {
    const auto messageBox = LoadMessageBox();
    const auto setHook = LoadSystemFunction<SetHookFunction>(L"user32.dll", "SetWindowsHookExW");
    const auto unhook = LoadSystemFunction<UnhookFunction>(L"user32.dll", "UnhookWindowsHookEx");
    tButtons = {nullptr, {ids[0], ids[1], ids[2]}, {words[0], words[1], words[2]},
                LoadSystemFunction<NextHookFunction>(L"user32.dll", "CallNextHookEx"),
                LoadSystemFunction<SetItemTextFunction>(L"user32.dll", "SetDlgItemTextW")};
    if (!messageBox || !setHook || !unhook || !tButtons.next || !tButtons.setText) {
        tButtons = {};
        return -1;
    }
    tButtons.hook = setHook(WH_CBT, RenameButtons, nullptr, ::GetCurrentThreadId());
    const int answer = messageBox(nullptr, text.c_str(), caption.c_str(), buttons | MB_DEFBUTTON1 | kErrorBoxStyle);
    if (tButtons.hook != nullptr) {
        static_cast<void>(unhook(tButtons.hook));
    }
    tButtons = {};
    return answer;
}

}  // namespace

BoxAnswer Win32HostServices::AskErrorChoice(const std::wstring& text, const std::wstring& caption,
                                            const std::wstring& yes, const std::wstring& no) {
    // OK and Cancel, renamed: Esc and the close button answer the second, as a player expects.
    const int answer = AskWithButtonWords(text, caption, MB_OKCANCEL, {IDOK, IDCANCEL, 0}, {yes.c_str(), no.c_str(), nullptr});
    if (answer < 0) {
        return AskErrorQuestion(text, caption);
    }
    return answer == IDOK ? BoxAnswer::Yes : answer == IDCANCEL ? BoxAnswer::No : BoxAnswer::NotShown;
}

BoxAnswer Win32HostServices::AskErrorChoiceOfThree(const std::wstring& text, const std::wstring& caption,
                                                   const std::wstring& first, const std::wstring& second,
                                                   const std::wstring& third) {
    const int answer = AskWithButtonWords(text, caption, MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL},
                                          {first.c_str(), second.c_str(), third.c_str()});
    return answer == IDYES ? BoxAnswer::Yes : answer == IDNO ? BoxAnswer::No
                                          : answer == IDCANCEL ? BoxAnswer::Third : BoxAnswer::NotShown;
}

void Win32HostServices::ShowInformationMessage(const std::wstring& text, const std::wstring& caption) {
    if (const auto messageBox = LoadMessageBox()) {
        static_cast<void>(messageBox(nullptr, text.c_str(), caption.c_str(), MB_ICONINFORMATION | kBoxInFront));
    }
}

PermittedRun Win32HostServices::RunWithPermission(const std::wstring& program, const std::wstring& arguments,
                                                  const std::wstring& folder) {
    const auto shellExecute = LoadSystemFunction<ShellExecuteExFunction>(L"shell32.dll", "ShellExecuteExW");
    if (!shellExecute) {
        return {};
    }
    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof(run);
    // The process to wait for; this thread's own words for any failure, no shell box of its own.
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    run.lpVerb = L"runas";
    run.lpFile = program.c_str();
    run.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
    run.lpDirectory = folder.c_str();
    run.nShow = SW_SHOWNORMAL;
    bool started = false;
    DWORD error = 0;
    {
        const ComForTheShell com;
        started = shellExecute(&run) != FALSE;
        error = started ? 0 : ::GetLastError();
    }
    if (!started) {
        return {error == ERROR_CANCELLED ? PermittedRun::Kind::Declined : PermittedRun::Kind::Unstarted, 0};
    }
    if (run.hProcess == nullptr) {
        // Another program took the start over: there is nothing to wait for, and nothing failed.
        return {PermittedRun::Kind::Ended, 0};
    }
    ::WaitForSingleObject(run.hProcess, INFINITE);
    DWORD code = 0;
    const bool read = ::GetExitCodeProcess(run.hProcess, &code) != 0;
    ::CloseHandle(run.hProcess);
    return read ? PermittedRun{PermittedRun::Kind::Ended, code} : PermittedRun{};
}

}  // namespace velmora
