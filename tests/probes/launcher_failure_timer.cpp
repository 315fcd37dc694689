// Times how long Velmora.exe's launcher mode takes to give up where no Python is to be had,
// inside Wine, without the box that follows (which waits for the player):
//
//   launcher_failure_timer.exe RUNS FOLDER
//
// FOLDER holds the three launcher scripts and no Python. Alternating, it times the search
// as it is now (TryLaunchGui: the scripts, then for pythonw, python and pyw a search for the
// program and a start) and as it was before (the scripts, then starts of pythonw and python
// alone). One line per run, "now <microseconds>" or "before <microseconds>".
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <tuple>

#include "host/win32_host_services.h"
#include "launcher/launcher_mode.h"
#include "microseconds.h"

namespace {

bool StartsBefore(velmora::HostServices& host, const std::wstring& folder) {
    for (const auto* tail : {L"\\olm_launcher.pyw", L"\\olm_launcher.py", L"\\olm_settings.py"}) {
        if (!host.PathExists(folder + tail)) {
            return false;
        }
    }
    if (!host.SetCurrentFolder(folder)) {
        return false;
    }
    for (const auto& [runtime, script, flags] : {std::tuple{L"pythonw", L"\\olm_launcher.pyw", 0U},
                                                 std::tuple{L"python", L"\\olm_launcher.py", 0x08000000U}}) {
        velmora::ProcessStartRequest request;
        request.commandLine = std::wstring(runtime) + L" \"" + folder + script + L"\"";
        request.creationFlags = flags;
        request.currentDirectory = folder;
        if (host.StartProcess(request).started) {
            return true;
        }
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: launcher_failure_timer RUNS FOLDER\n", stderr);
        return 2;
    }
    const int runs = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
    const std::wstring folder = argv[2];
    velmora::Win32HostServices host;
    for (int i = 0; i < runs; ++i) {
        for (int step = 0; step < 2; ++step) {
            const bool now = (i % 2 == 0) == (step == 0);
            LARGE_INTEGER start, end;
            ::QueryPerformanceCounter(&start);
            const bool started = now ? velmora::TryLaunchGui(host, folder) : StartsBefore(host, folder);
            ::QueryPerformanceCounter(&end);
            if (started) {
                std::fputs("a Python was found: the folder must have none\n", stderr);
                return 1;
            }
            std::printf("%s %lld\n", now ? "now" : "before", Microseconds(start, end));
        }
    }
    return 0;
}
