// The sample installation's engine: prints what it was started with, which
// lands in the run log, and exits with 0.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "wide_text.h"

namespace {

// WriteFile takes the bytes as they are, with no newline translation, so the carriage return and
// line feed are added by hand and the text is turned into UTF-8 first.
void Print(const std::wstring& line) {
    const std::string text = Utf8Of(line) + "\r\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int wmain() {
    Print(L"olm_engine: command line: " + std::wstring(::GetCommandLineW()));
    int count = 0;
    // The array and its strings are one allocation, which a single LocalFree releases; on failure
    // the result is null and the loop prints nothing.
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 0; argv != nullptr && i < count; ++i) {
        Print(L"olm_engine: argv[" + std::to_wstring(i) + L"] = " + argv[i]);
    }
    ::LocalFree(argv);
    std::vector<wchar_t> cwd(32768);
    ::GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data());
    Print(L"olm_engine: current folder: " + std::wstring(cwd.data()));

    wchar_t* block = ::GetEnvironmentStringsW();
    // The block is a run of zero-terminated strings closed by an empty one, so each step skips the
    // text and its zero: "A=1" moves on by 4.
    for (const wchar_t* entry = block; entry && *entry; entry += wcslen(entry) + 1) {
        const std::wstring variable(entry);
        if (variable.rfind(L"KEST_", 0) == 0 || variable.rfind(L"PATH=", 0) == 0 || variable.rfind(L"Path=", 0) == 0 ||
            variable.rfind(L"__GL_", 0) == 0 || variable.rfind(L"DISABLE_LAYER_", 0) == 0 ||
            variable.rfind(L"VK_LOADER_", 0) == 0) {
            Print(L"olm_engine: " + variable);
        }
    }
    ::FreeEnvironmentStringsW(block);
    return 0;
}
