#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "app/run_program.h"
#include "host/win32_host_services.h"

// The arguments come again from GetCommandLineW, so the parameters go unused.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    velmora::Win32HostServices host;
    // The exit code is a full 32-bit value; the int carries its bits unchanged.
    return static_cast<int>(velmora::RunProgram(host));
}
