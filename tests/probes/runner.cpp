// Starts a program exactly as a test describes it and reports its full 32-bit
// exit code, which `wine` itself would cut to 8 bits.
//
//   runner.exe SPEC
//
// SPEC is a UTF-8 file of lines "key=value":
//   app=PATH          the program to start (lpApplicationName)
//   cmdline=TEXT      its exact command line
//   cwd=PATH          its current folder
//   set=NAME=VALUE    an environment variable it inherits
//   unset=NAME        a variable it does not inherit
//   result=PATH       where the exit code is written, in decimal
//   stdin=PATH        a file opened as its standard input (its other standard handles are the runner's)
//   no_stdin=1        starts it with no standard input at all (its other standard handles the runner's)
//   end_when=PATHS    once every one of PATHS (separated by "|") exists, ends the program from outside,
//                       as the Task Manager does,
//   end_code=N          with exit code N
//   ctrl_c_when=PATH  once PATH exists, presses Ctrl+C in the console the program shares with it
//   hold=PATH         keeps PATH open for writing, sharing reading, writing and deleting, while the
//                       program runs; "<result>.hold" then says what a reader that shares only reading
//                       met meanwhile: "opened" or "error N"
//   hold_read=PATH    keeps PATH open for reading, sharing reading and writing but not deleting, as
//                       the C runtime's fopen(..., "r") and many log viewers do, while the program runs
//   hold_share_read=PATH  keeps PATH open for reading, sharing only reading (FILE_SHARE_READ, as
//                       some log viewers open files), while the program runs
//   title=PATH        starts it as Windows' shell starts a shortcut's target: STARTF_TITLEISLINKNAME
//                       with the shortcut's path PATH in lpTitle
//   leak_event=NAME   hands the program an inheritable, signalled event with inheritance on, its value
//                       in the variable NAME; "<result>.leak" then says "reset" when a process reset it
//                       (only one that inherited it can), else "kept"
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "file_text.h"
#include "wide_text.h"

namespace {

bool Exists(const std::wstring& path) {
    return !path.empty() && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool AllExist(const std::wstring& paths) {
    if (paths.empty())
        return false;
    std::size_t start = 0;
    while (start <= paths.size()) {
        auto end = paths.find(L'|', start);
        if (end == std::wstring::npos)
            end = paths.size();
        if (!Exists(paths.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

// Waits for the program, stepping in from outside once the test's marker file appears.
void Supervise(HANDLE process, const std::wstring& endWhen, UINT endCode, const std::wstring& ctrlCWhen) {
    bool acted = false;
    while (::WaitForSingleObject(process, 50) == WAIT_TIMEOUT) {
        if (acted)
            continue;
        if (AllExist(endWhen)) {
            ::TerminateProcess(process, endCode);
            acted = true;
        } else if (Exists(ctrlCWhen)) {
            // The event goes to every process of the console, this one included.
            ::SetConsoleCtrlHandler(nullptr, TRUE);
            ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            acted = true;
        }
    }
}

void WriteAll(const std::wstring& path, const std::string& text) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 100;
    const std::string spec = ReadFileText(argv[1]).value_or("");
    std::wstring app, commandLine, cwd, result, endWhen, ctrlCWhen, input, hold, holdRead, holdShareRead, leakVariable,
        title;
    bool noInput = false;
    UINT endCode = 1;
    std::size_t start = 0;
    while (start < spec.size()) {
        auto end = spec.find('\n', start);
        if (end == std::string::npos)
            end = spec.size();
        const std::wstring line = WideOf(std::string_view(spec).substr(start, end - start));
        start = end + 1;
        const auto equals = line.find(L'=');
        if (equals == std::wstring::npos)
            continue;
        const std::wstring key = line.substr(0, equals);
        const std::wstring value = line.substr(equals + 1);
        if (key == L"app")
            app = value;
        else if (key == L"cmdline")
            commandLine = value;
        else if (key == L"cwd")
            cwd = value;
        else if (key == L"result")
            result = value;
        else if (key == L"end_when")
            endWhen = value;
        else if (key == L"end_code")
            endCode = static_cast<UINT>(std::wcstoul(value.c_str(), nullptr, 10));
        else if (key == L"stdin")
            input = value;
        else if (key == L"ctrl_c_when")
            ctrlCWhen = value;
        else if (key == L"hold")
            hold = value;
        else if (key == L"hold_read")
            holdRead = value;
        else if (key == L"hold_share_read")
            holdShareRead = value;
        else if (key == L"no_stdin")
            noInput = value == L"1";
        else if (key == L"title")
            title = value;
        else if (key == L"leak_event")
            leakVariable = value;
        else if (key == L"unset")
            ::SetEnvironmentVariableW(value.c_str(), nullptr);
        else if (key == L"set") {
            const auto inner = value.find(L'=');
            ::SetEnvironmentVariableW(value.substr(0, inner).c_str(), value.substr(inner + 1).c_str());
        }
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!title.empty()) {
        startup.dwFlags |= STARTF_TITLEISLINKNAME;
        startup.lpTitle = title.data();
    }
    HANDLE inputFile = INVALID_HANDLE_VALUE;
    if (!input.empty()) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        inputFile = ::CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inheritable, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (inputFile == INVALID_HANDLE_VALUE) {
            WriteAll(result, "stdin not opened " + std::to_string(::GetLastError()));
            return 102;
        }
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = inputFile;
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    }
    if (noInput) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    }
    HANDLE held = INVALID_HANDLE_VALUE;
    if (!hold.empty()) {
        held = ::CreateFileW(hold.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) {
            WriteAll(result, "hold not opened " + std::to_string(::GetLastError()));
            return 103;
        }
        // What a reader that shares only reading meets, as the C runtime's fopen does on Windows.
        HANDLE reader = ::CreateFileW(hold.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        WriteAll(result + L".hold",
                 reader == INVALID_HANDLE_VALUE ? "error " + std::to_string(::GetLastError()) : "opened");
        if (reader != INVALID_HANDLE_VALUE)
            ::CloseHandle(reader);
    }
    HANDLE heldForReading = INVALID_HANDLE_VALUE;
    if (!holdRead.empty()) {
        heldForReading = ::CreateFileW(holdRead.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (heldForReading == INVALID_HANDLE_VALUE) {
            WriteAll(result, "hold_read not opened " + std::to_string(::GetLastError()));
            return 104;
        }
    }
    HANDLE heldSharingReading = INVALID_HANDLE_VALUE;
    if (!holdShareRead.empty()) {
        heldSharingReading = ::CreateFileW(holdShareRead.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (heldSharingReading == INVALID_HANDLE_VALUE) {
            WriteAll(result, "hold_share_read not opened " + std::to_string(::GetLastError()));
            return 104;
        }
    }
    HANDLE leaked = nullptr;
    if (!leakVariable.empty()) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        leaked = ::CreateEventW(&inheritable, TRUE, TRUE, nullptr);
        ::SetEnvironmentVariableW(leakVariable.c_str(),
                                  std::to_wstring(reinterpret_cast<std::uintptr_t>(leaked)).c_str());
    }
    PROCESS_INFORMATION info{};
    const auto startProgram = [&] {
        std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
        writable.push_back(L'\0');
        return ::CreateProcessW(app.empty() ? nullptr : app.c_str(), writable.data(), nullptr, nullptr,
                                inputFile != INVALID_HANDLE_VALUE || leaked != nullptr, 0, nullptr,
                                cwd.empty() ? nullptr : cwd.c_str(), &startup, &info);
    };
    BOOL started = startProgram();
    // Wine, with the machine busy, now and then fails a start before the new process exists with
    // ERROR_INTERNAL_ERROR (1359), where Windows has no such failure: the program under test never
    // ran, so the start is tried once more. Any other failure is the test's to see.
    if (!started && ::GetLastError() == ERROR_INTERNAL_ERROR) {
        ::Sleep(200);
        started = startProgram();
    }
    if (inputFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(inputFile);
    if (!started) {
        WriteAll(result, "start failed " + std::to_string(::GetLastError()));
        return 101;
    }
    ::CloseHandle(info.hThread);
    Supervise(info.hProcess, endWhen, endCode, ctrlCWhen);
    DWORD code = 0;
    ::GetExitCodeProcess(info.hProcess, &code);
    ::CloseHandle(info.hProcess);
    if (held != INVALID_HANDLE_VALUE)
        ::CloseHandle(held);
    if (heldForReading != INVALID_HANDLE_VALUE)
        ::CloseHandle(heldForReading);
    if (leaked != nullptr) {
        WriteAll(result + L".leak", ::WaitForSingleObject(leaked, 0) == WAIT_TIMEOUT ? "reset" : "kept");
        ::CloseHandle(leaked);
    }
    WriteAll(result, std::to_string(code));
    return 0;
}
