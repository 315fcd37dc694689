// Times "Comprobar archivos" over an installation, inside Wine, through the real Win32 host
// (Windows' own SHA-256):
//
//   full_check_timer.exe FOLDER [WORKERS]
//
// FOLDER holds olm_files.sha256 and the files it lists; WORKERS, how many files are read at once
// (by default, as the window decides for that folder). Prints
// "<microseconds> <bytes> <problems> <workers>".
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/full_check.h"
#include "host/win32_host_services.h"
#include "microseconds.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: full_check_timer FOLDER [WORKERS]\n", stderr);
        return 2;
    }
    const std::wstring folder = argv[1];
    velmora::Win32HostServices host;
    const auto files = velmora::ReadFileList(host, folder);
    if (!files) {
        std::fputs("no list of files\n", stderr);
        return 1;
    }
    const unsigned workers =
        argc == 3 ? static_cast<unsigned>(std::wcstoul(argv[2], nullptr, 10)) : velmora::CheckWorkersFor(host, folder);
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    const std::atomic<bool> cancelled{false};
    // Told from every worker, not always in order: the most any of them saw.
    std::atomic<std::uint64_t> bytes{0};
    ::QueryPerformanceCounter(&start);
    const auto check = velmora::FullCheckFiles(
        host, folder, files->files,
        [&bytes](const velmora::CheckProgress& done) {
            auto seen = bytes.load();
            while (seen < done.bytesDone && !bytes.compare_exchange_weak(seen, done.bytesDone)) {
            }
        },
        cancelled, workers);
    ::QueryPerformanceCounter(&end);
    std::printf("%lld %llu %zu %u\n", Microseconds(start, end), static_cast<unsigned long long>(bytes.load()),
                check.problems.size(), workers);
    return 0;
}
