// Tells whether a Windows process has ended, or ends it, by process id, so a
// test can check on an engine and clean up after one that outlived it.
//
//   process_tool ended PID MILLISECONDS   exit 0 once PID has ended (or never was), 1 if it still runs then
//   process_tool end PID                  ends PID; exit 0
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 100;
    const std::wstring verb = argv[1];
    const auto pid = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    // Wine hands a freed process id to the next process it starts, which may be this one: the
    // process asked about has ended then, and waiting on ourselves would say it still runs.
    if (pid == ::GetCurrentProcessId())
        return 0;
    HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (process == nullptr)
        return 0;
    int code = 0;
    if (verb == L"ended" && argc == 4) {
        const auto limit = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
        code = ::WaitForSingleObject(process, limit) == WAIT_OBJECT_0 ? 0 : 1;
    } else if (verb == L"end") {
        ::TerminateProcess(process, 1);
        ::WaitForSingleObject(process, 5000);
    } else {
        code = 100;
    }
    ::CloseHandle(process);
    return code;
}
