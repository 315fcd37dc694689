// Times the quick check of an installation against its list of files (the check a game that
// cannot start gets), inside Wine, through the real Win32 host:
//
//   quick_check_timer.exe RUNS FOLDER
//
// FOLDER holds olm_files.sha256 and the files it lists. One line per run, "<microseconds>
// <files listed> <problems found>".
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/installation_check.h"
#include "host/win32_host_services.h"
#include "microseconds.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: quick_check_timer RUNS FOLDER\n", stderr);
        return 2;
    }
    const int runs = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
    const std::wstring folder = argv[2];
    velmora::Win32HostServices host;
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER start;
        LARGE_INTEGER end;
        ::QueryPerformanceCounter(&start);
        // All of it, as a failed start does: the list read and parsed, then every file asked for its size.
        const auto files = velmora::ReadFileList(host, folder);
        std::vector<velmora::ListedFileProblem> problems;
        if (files) {
            problems = velmora::QuickCheckFiles(host, folder, files->files);
        }
        const auto words = velmora::FileProblemsText(problems);
        ::QueryPerformanceCounter(&end);
        std::printf("%lld %zu %zu\n", Microseconds(start, end), files ? files->files.size() : 0, problems.size());
        static_cast<void>(words);
    }
    return 0;
}
