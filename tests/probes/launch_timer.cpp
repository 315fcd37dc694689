// Times runs of two programs, alternating, from inside Wine:
//
//   launch_timer.exe [--first-paint] RUNS "COMMAND LINE A" "COMMAND LINE B"
//
// Each run is CreateProcessW to process end, measured with the performance
// counter; one line per run, "A <microseconds>" or "B <microseconds>". Rounds
// go A B, then B A, so neither program always runs in the other's wake, and a
// short pause lets what a run left behind (Wine's console host) finish first.
// With --first-paint, a run of a windowed program lasts until its window has painted and its
// message loop waits for input (WaitForInputIdle: painting comes before that wait); the
// program is then ended and waited for, outside the time measured.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

constexpr DWORD kPauseMilliseconds = 50;
constexpr DWORD kIdleTimeoutMilliseconds = 30000;

long long RunOnce(const wchar_t* commandLine, bool untilFirstPaint) {
    std::vector<wchar_t> writable(commandLine, commandLine + std::wcslen(commandLine) + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    if (!::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        return -1;
    }
    DWORD code = 1;
    if (untilFirstPaint) {
        code = ::WaitForInputIdle(info.hProcess, kIdleTimeoutMilliseconds);
        ::QueryPerformanceCounter(&end);
        ::TerminateProcess(info.hProcess, 0);
        ::WaitForSingleObject(info.hProcess, INFINITE);
    } else {
        ::WaitForSingleObject(info.hProcess, INFINITE);
        ::QueryPerformanceCounter(&end);
        ::GetExitCodeProcess(info.hProcess, &code);
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    if (code != 0) {
        return -1;
    }
    return (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool untilFirstPaint = argc > 1 && std::wcscmp(argv[1], L"--first-paint") == 0;
    if (untilFirstPaint) {
        --argc;
        ++argv;
    }
    if (argc != 4) {
        std::fputs("usage: launch_timer [--first-paint] RUNS \"COMMAND A\" \"COMMAND B\"\n", stderr);
        return 2;
    }
    const int runs = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
    for (int i = 0; i < runs; ++i) {
        for (int step = 0; step < 2; ++step) {
            const int which = (i % 2 == 0) ? step : 1 - step;
            ::Sleep(kPauseMilliseconds);
            const long long micros = RunOnce(argv[2 + which], untilFirstPaint);
            if (micros < 0) {
                std::fprintf(stderr, "run of %ls failed\n", argv[2 + which]);
                return 1;
            }
            std::printf("%c %lld\n", which == 0 ? 'A' : 'B', micros);
        }
    }
    return 0;
}
