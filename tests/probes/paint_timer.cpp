// Times how long two windowed programs take to their first paint, alternating, from inside Wine:
//
//   paint_timer.exe RUNS "COMMAND LINE A" "COMMAND LINE B"
//
// Each run is CreateProcessW until the program's window has painted and its message loop waits
// for input (WaitForInputIdle: painting comes before that wait), measured with the performance
// counter; then the program is ended and waited for. One line per run, "A <microseconds>" or
// "B <microseconds>"; rounds go A B, then B A, so neither always runs in the other's wake.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

constexpr DWORD kIdleTimeoutMilliseconds = 30000;
constexpr DWORD kPauseMilliseconds = 50;

long long RunOnce(const wchar_t* commandLine) {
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
    const DWORD idle = ::WaitForInputIdle(info.hProcess, kIdleTimeoutMilliseconds);
    ::QueryPerformanceCounter(&end);
    ::TerminateProcess(info.hProcess, 0);
    ::WaitForSingleObject(info.hProcess, INFINITE);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    if (idle != 0) {
        return -1;
    }
    return (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fputs("usage: paint_timer RUNS \"COMMAND A\" \"COMMAND B\"\n", stderr);
        return 2;
    }
    const long runs = std::wcstol(argv[1], nullptr, 10);
    for (long round = 0; round < runs; ++round) {
        const bool aFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool a = (turn == 0) == aFirst;
            const long long micros = RunOnce(a ? argv[2] : argv[3]);
            if (micros < 0) {
                std::fprintf(stderr, "run %ld of %s did not reach its first paint\n", round, a ? "A" : "B");
                return 1;
            }
            std::printf("%s %lld\n", a ? "A" : "B", micros);
            ::Sleep(kPauseMilliseconds);
        }
    }
    return 0;
}
