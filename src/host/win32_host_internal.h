#pragma once

// What the Win32 host's files share. First: it brings <windows.h> in as they want it (lean,
// without min and max).
#include "host/win32_startup_block.h"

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
template <typename Function>
Function LoadSystemFunction(const wchar_t* library, const char* name) {
    HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        // Systems without the search flags; each is a known DLL, always taken from the system folder.
        module = ::LoadLibraryW(library);
    }
    if (module == nullptr) {
        return nullptr;
    }
    // Through void(*)(): the one function pointer type every other converts from without complaint.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

}  // namespace velmora
