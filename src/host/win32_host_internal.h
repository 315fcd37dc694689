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

}  // namespace velmora
