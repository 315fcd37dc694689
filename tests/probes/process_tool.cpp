// Tells whether a Windows process has ended, or ends it, by process id, so a
// test can check on an engine and clean up after one that outlived it.
//
//   process_tool ended PID MILLISECONDS   exit 0 once PID has ended (or never was), 1 if it still runs then
//   process_tool end PID                  ends PID; exit 0
//   process_tool hold FILE                opens FILE sharing nothing, as some editors and sync tools do,
//                                         writes FILE.holding, and keeps it until FILE.release exists (at
//                                         most a minute); exit 1 if it cannot open it
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void Touch(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
}

int Hold(const std::wstring& path) {
    HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    Touch(path + L".holding");
    const std::wstring release = path + L".release";
    for (int waited = 0; waited < 60000 && ::GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES;
         waited += 20)
        ::Sleep(20);
    ::CloseHandle(held);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 100;
    const std::wstring verb = argv[1];
    if (verb == L"hold")
        return Hold(argv[2]);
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
