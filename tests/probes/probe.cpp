// Records how it was started, one JSON line appended to "<its own path>.jsonl":
// process id, module path, raw command line, argv, current folder, whole
// environment and its standard handles, with the first line of its standard
// input when that is a file. Then writes a line to each of its
// standard output and standard error, and, as files beside it ask:
//   "<its own path>.spawn"     starts each command line it holds (UTF-8, one a line), without waiting;
//                              a line "breakaway:CMD" starts CMD with CREATE_BREAKAWAY_FROM_JOB.
//                              "<its own path>.spawned" then says, a line each, "started PID" or "error N";
//   "<its own path>.sleep"     stays that many milliseconds, then creates "<its own path>.finished";
//   "<its own path>.hold"      creates "<its own path>.holding", then stays until "<its own path>.release"
//                              exists (at most a minute), then creates "<its own path>.finished";
//   "<its own path>.exitcode"  exits with that code (else 0);
//   "<its own path>.say"       writes what it holds to its standard output too.
//   "<its own path>.readall"   reads its standard input to the end first, as a console program
//                              waiting for input does, and records the input's type and length.
// With VELMORA_TEST_LEAKED_HANDLE naming a handle value, it resets that event if it holds it:
// its caller's runner then sees whether the handle reached this process.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "file_text.h"
#include "wide_text.h"

namespace {

std::wstring ModulePath() {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::wstring(buffer.data(), length);
}

std::wstring CurrentDirectory() {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    return std::wstring(buffer.data(), length);
}

std::string ArgvJson() {
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::string out = "[";
    for (int i = 0; argv != nullptr && i < count; ++i) {
        out += (i ? "," : "") + JsonString(argv[i]);
    }
    ::LocalFree(argv);
    return out + "]";
}

std::string EnvironmentJson() {
    wchar_t* block = ::GetEnvironmentStringsW();
    std::string out = "[";
    bool first = true;
    for (const wchar_t* entry = block; entry && *entry; entry += wcslen(entry) + 1) {
        out += (first ? "" : ",") + JsonString(entry);
        first = false;
    }
    ::FreeEnvironmentStringsW(block);
    return out + "]";
}

bool IsUsable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

std::string FileIdentity(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IsUsable(handle) || !::GetFileInformationByHandle(handle, &info)) {
        return "null";
    }
    return "\"" + std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
           std::to_string(info.nFileIndexLow) + "\"";
}

void WriteTo(HANDLE handle, const std::string& text) {
    DWORD written = 0;
    if (IsUsable(handle)) {
        ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

// "started PID" or "error N".
std::string Spawn(std::string commandLine) {
    DWORD flags = CREATE_NO_WINDOW;
    constexpr std::string_view kBreakaway = "breakaway:";
    if (commandLine.rfind(kBreakaway, 0) == 0) {
        commandLine.erase(0, kBreakaway.size());
        flags |= CREATE_BREAKAWAY_FROM_JOB;
    }
    std::wstring wide = WideOf(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info)) {
        return "error " + std::to_string(::GetLastError());
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return "started " + std::to_string(info.dwProcessId);
}

void SpawnEach(const std::string& lines, const std::wstring& resultPath) {
    std::string results;
    std::size_t start = 0;
    while (start < lines.size()) {
        auto end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        std::string line = lines.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            results += Spawn(line) + "\n";
    }
    HANDLE file = ::CreateFileW(resultPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    WriteTo(file, results);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
}

// The first line of standard input, read only from a file: a console or a pipe could wait forever.
std::string FirstInputLine(HANDLE input) {
    if (!IsUsable(input) || ::GetFileType(input) != FILE_TYPE_DISK)
        return "null";
    std::string line;
    char c = 0;
    DWORD read = 0;
    while (line.size() < 1000 && ::ReadFile(input, &c, 1, &read, nullptr) && read == 1 && c != '\n')
        line += c;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return JsonString(WideOf(line));
}

}  // namespace

int wmain() {
    // First, before this process opens handles of its own that could take the same value.
    wchar_t leaked[32] = {};
    const bool leakAsked = ::GetEnvironmentVariableW(L"VELMORA_TEST_LEAKED_HANDLE", leaked, 32) > 0;
    const bool leakedReset =
        leakAsked &&
        ::ResetEvent(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(leaked, nullptr, 10))));

    const std::wstring self = ModulePath();
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    std::string readAll;
    if (ReadFileText(self + L".readall")) {
        // What a console program that reads its input does: it waits until the input ends.
        unsigned long long total = 0;
        char buffer[4096];
        DWORD read = 0;
        while (IsUsable(in) && ::ReadFile(in, buffer, sizeof(buffer), &read, nullptr) && read > 0)
            total += read;
        readAll = ",\"stdinType\":" + std::to_string(IsUsable(in) ? ::GetFileType(in) : 0) +
                  ",\"stdinBytes\":" + std::to_string(total);
    }

    std::string record = "{\"pid\":" + std::to_string(::GetCurrentProcessId()) + ",\"module\":" + JsonString(self) +
                         ",\"commandLine\":" + JsonString(::GetCommandLineW()) + ",\"argv\":" + ArgvJson() +
                         ",\"cwd\":" + JsonString(CurrentDirectory()) +
                         ",\"stdinSet\":" + (IsUsable(in) ? "true" : "false") + ",\"stdinLine\":" + FirstInputLine(in) +
                         ",\"stdout\":" + FileIdentity(out) + ",\"stderr\":" + FileIdentity(err) + readAll +
                         ",\"env\":" + EnvironmentJson() + "}\n";

    record.insert(record.size() - 2, std::string(",\"leakedHandleReset\":") + (leakedReset ? "true" : "false"));

    const std::wstring recordPath = self + L".jsonl";
    HANDLE file = ::CreateFileW(recordPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    WriteTo(file, record);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);

    WriteTo(out, "probe: standard output\r\n");
    WriteTo(err, "probe: standard error\r\n");
    if (const auto words = ReadFileText(self + L".say")) {
        WriteTo(out, *words);
    }

    if (const auto commandLines = ReadFileText(self + L".spawn")) {
        SpawnEach(*commandLines, self + L".spawned");
    }
    if (const auto milliseconds = ReadFileText(self + L".sleep")) {
        ::Sleep(static_cast<DWORD>(std::strtoul(milliseconds->c_str(), nullptr, 10)));
        HANDLE finished = ::CreateFileW((self + L".finished").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (finished != INVALID_HANDLE_VALUE)
            ::CloseHandle(finished);
    }
    if (ReadFileText(self + L".hold")) {
        HANDLE holding = ::CreateFileW((self + L".holding").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (holding != INVALID_HANDLE_VALUE)
            ::CloseHandle(holding);
        const std::wstring release = self + L".release";
        for (int waited = 0; waited < 60000 && ::GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES;
             waited += 20) {
            ::Sleep(20);
        }
        HANDLE finished = ::CreateFileW((self + L".finished").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (finished != INVALID_HANDLE_VALUE)
            ::CloseHandle(finished);
    }
    const auto exitCode = ReadFileText(self + L".exitcode");
    return exitCode ? static_cast<int>(static_cast<UINT>(std::strtoul(exitCode->c_str(), nullptr, 10))) : 0;
}
