// Times "Comprobar archivos" over an installation, inside Wine, through the real Win32 host
// (Windows' own SHA-256):
//
//   full_check_timer.exe FOLDER
//
// FOLDER holds olm_files.sha256 and the files it lists. Prints "<microseconds> <bytes> <problems>".
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "engine/installation_check.h"
#include "host/win32_host_services.h"
#include "microseconds.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: full_check_timer FOLDER\n", stderr);
        return 2;
    }
    const std::wstring folder = argv[1];
    velmora::Win32HostServices host;
    const auto files = velmora::ReadFileList(host, folder);
    if (!files) {
        std::fputs("no list of files\n", stderr);
        return 1;
    }
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    const std::atomic<bool> cancelled{false};
    std::uint64_t bytes = 0;
    ::QueryPerformanceCounter(&start);
    const auto check = velmora::FullCheckFiles(
        host, folder, files->files, [&bytes](const velmora::CheckProgress& done) { bytes = done.bytesDone; },
        cancelled);
    ::QueryPerformanceCounter(&end);
    std::printf("%lld %llu %zu\n", Microseconds(start, end), static_cast<unsigned long long>(bytes),
                check.problems.size());
    return 0;
}
