// Times the walk a game that could not start gets (its engine's DLLs looked for, as Windows' loader
// would, and the box's words made), inside Wine, through the real Win32 host:
//
//   lacks_timer.exe RUNS FOLDER
//
// It lays out FOLDER\bin\olm_engine.exe importing 25 DLLs of the game's (in bin\, each importing
// two of Windows') and 25 of Windows' own (in its system folder), and one DLL nobody has. One line
// per run, "<microseconds> <DLLs lacking>".
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "engine/missing_dlls.h"
#include "engine/windows_lacks.h"
#include "host/win32_host_services.h"
#include "microseconds.h"
#include "pe_builder.h"

namespace {

// Windows' DLLs every Windows 10 and 11 has, with a function each really exports.
const std::pair<const char*, const char*> kWindowsDlls[] = {
    {"KERNEL32.dll", "ExitProcess"},     {"USER32.dll", "MessageBoxW"},        {"GDI32.dll", "CreateFontW"},
    {"ADVAPI32.dll", "RegOpenKeyExW"},   {"SHELL32.dll", "ShellExecuteW"},     {"ole32.dll", "CoInitialize"},
    {"OLEAUT32.dll", "SysAllocString"},  {"WS2_32.dll", "WSAStartup"},         {"WINMM.dll", "timeGetTime"},
    {"VERSION.dll", "GetFileVersionInfoW"}, {"SHLWAPI.dll", "PathFileExistsW"}, {"COMCTL32.dll", "InitCommonControlsEx"},
    {"COMDLG32.dll", "GetOpenFileNameW"}, {"CRYPT32.dll", "CertOpenStore"},    {"dbghelp.dll", "MiniDumpWriteDump"},
    {"dwmapi.dll", "DwmFlush"},          {"IMM32.dll", "ImmGetContext"},       {"IPHLPAPI.DLL", "GetAdaptersInfo"},
    {"msvcrt.dll", "malloc"},            {"ntdll.dll", "NtClose"},             {"PSAPI.DLL", "GetModuleBaseNameW"},
    {"RPCRT4.dll", "UuidCreate"},        {"SETUPAPI.dll", "SetupDiGetClassDevsW"}, {"UxTheme.dll", "OpenThemeData"},
    {"WINHTTP.dll", "WinHttpOpen"},
};

bool Write(const std::wstring& path, const std::string& bytes) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool done = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                      written == bytes.size();
    ::CloseHandle(file);
    return done;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: lacks_timer RUNS FOLDER\n", stderr);
        return 2;
    }
    const int runs = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
    const std::wstring folder = argv[2];
    const std::wstring bin = folder + L"\\bin";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ::CreateDirectoryW(bin.c_str(), nullptr);
    velmora::testing::PeSpec engine{velmora::kMachineAmd64, false, {}, {}, {}};
    for (int i = 0; i < 25; ++i) {
        const std::string name = "motor_parte_" + std::to_string(i) + ".dll";
        const auto& [first, firstFunction] = kWindowsDlls[i % 25];
        const auto& [second, secondFunction] = kWindowsDlls[(i + 7) % 25];
        velmora::testing::PeSpec dll{velmora::kMachineAmd64, true, {{first, {firstFunction}}, {second, {secondFunction}}},
                                     {}, {"Parte" + std::to_string(i)}};
        if (!Write(bin + L"\\" + std::wstring(name.begin(), name.end()), velmora::testing::BuildPe(dll))) {
            return 3;
        }
        engine.imports.push_back({name, {"Parte" + std::to_string(i)}});
    }
    for (const auto& [dll, function] : kWindowsDlls) {
        engine.imports.push_back({dll, {function}});
    }
    engine.imports.push_back({"PhysXLoader.dll", {"NxGetPhysicsSDKVersion"}});
    const std::wstring enginePath = bin + L"\\olm_engine.exe";
    if (!Write(enginePath, velmora::testing::BuildPe(engine))) {
        return 3;
    }
    velmora::Win32HostServices host;
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER start;
        LARGE_INTEGER end;
        ::QueryPerformanceCounter(&start);
        const auto found = velmora::FindWhatTheEngineLacks(host, {enginePath, folder, bin, L""});
        const auto words = velmora::WhatWindowsLacksText(found, folder);
        ::QueryPerformanceCounter(&end);
        std::printf("%lld %zu\n", Microseconds(start, end), found.lacks.size());
        if (run == 0) {
            std::fprintf(stderr, "%ls\n", words.c_str());
        }
    }
    return 0;
}
