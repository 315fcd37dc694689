#pragma once

// What the Win32 host's files share. First: it brings <windows.h> in as they want it (lean,
// without min and max).
#include "host/win32_startup_block.h"

#include <cwchar>
#include <memory>

namespace velmora {

// A handle of the host's own making, closed when it goes out of scope.
struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { static_cast<void>(::CloseHandle(handle)); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// A function of a system DLL, loaded only when it is first wanted: user32 and shell32 when a box
// has to be shown or a file opened, bcrypt when files are hashed. Loading them costs a start
// more than everything else the program does. None when the system lacks it.
// Only ever from the system folder: a DLL of that name in the game's folder or the current one is
// never loaded.
[[nodiscard]] inline HMODULE LoadSystemLibrary(const wchar_t* library) {
    HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module != nullptr || ::GetLastError() != ERROR_INVALID_PARAMETER) {
        return module;
    }
    // A system without the search flags (Windows 7 before its update): the system folder's full
    // path, which no search can take elsewhere.
    wchar_t path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    const std::size_t name = std::wcslen(library);
    if (length == 0 || length + 1 + name >= MAX_PATH) {
        return nullptr;
    }
    path[length] = L'\\';
    std::wmemcpy(path + length + 1, library, name + 1);
    return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <typename Function>
Function LoadSystemFunction(const wchar_t* library, const char* name) {
    HMODULE module = LoadSystemLibrary(library);
    if (module == nullptr) {
        return nullptr;
    }
    // Through void(*)(): the one function pointer type every other converts from without complaint.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

// The host's boxes: MessageBoxW, loaded only when one is shown, and what every box has: an error
// icon, and in front, though Explorer or the launcher window started us.
using MessageBoxFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
[[nodiscard]] inline MessageBoxFunction LoadMessageBox() {
    return LoadSystemFunction<MessageBoxFunction>(L"user32.dll", "MessageBoxW");
}
inline constexpr UINT kBoxInFront = MB_SETFOREGROUND;
inline constexpr UINT kErrorBoxStyle = MB_ICONERROR | kBoxInFront;

// COM on this thread for as long as it lives, as ShellExecuteW and ShellExecuteExW ask of their
// thread: they may hand the work to a shell extension. ole32 is loaded only then. <objbase.h>'s
// COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE; the lean <windows.h> leaves COM's headers out.
class ComForTheShell {
public:
    ComForTheShell() {
        using InitializeFunction = HRESULT(WINAPI*)(LPVOID, DWORD);
        const auto initialize = LoadSystemFunction<InitializeFunction>(L"ole32.dll", "CoInitializeEx");
        uninitialize_ = LoadSystemFunction<UninitializeFunction>(L"ole32.dll", "CoUninitialize");
        if (initialize == nullptr || uninitialize_ == nullptr || FAILED(initialize(nullptr, 0x2 | 0x4))) {
            uninitialize_ = nullptr;
        }
    }
    ComForTheShell(const ComForTheShell&) = delete;
    ComForTheShell& operator=(const ComForTheShell&) = delete;
    ~ComForTheShell() {
        if (uninitialize_ != nullptr) {
            uninitialize_();
        }
    }

private:
    using UninitializeFunction = void(WINAPI*)();
    UninitializeFunction uninitialize_ = nullptr;
};

}  // namespace velmora
