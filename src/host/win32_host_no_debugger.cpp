// The Win32 host of a program that never starts the engine itself (the settings window starts
// Velmora.exe, which is the engine's debugger where the release asks): it debugs nothing, and
// carries none of the debugger's code.
#include "host/win32_host_services.h"

namespace velmora {

DebuggedEnd Win32HostServices::DebugEngine(NativeHandle process, NativeHandle, const std::wstring&) {
    DebuggedEnd end;
    end.exitCode = WaitForExitCode(process);
    return end;
}

}  // namespace velmora
