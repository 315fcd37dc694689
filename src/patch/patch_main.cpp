// The patch program's helper: checks an installation before a patch and moves the new version in
// after it (patch_command.h). It shows nothing: the patch program says everything to the player.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "host/utf8_text.h"
#include "host/win32_host_services.h"
#include "patch/patch_command.h"

namespace {

class Win32PatchFolders final : public velmora::PatchFolders {
public:
    bool MakeFolder(const std::wstring& path) override {
        return ::CreateDirectoryW(path.c_str(), nullptr) != FALSE || ::GetLastError() == ERROR_ALREADY_EXISTS;
    }
    bool RemoveEmptyFolder(const std::wstring& path) override { return ::RemoveDirectoryW(path.c_str()) != FALSE; }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    velmora::Win32HostServices host;
    Win32PatchFolders folders;
    const auto arguments = host.CommandLineArguments();
    std::wstring said;
    const auto code = velmora::RunPatchCommand(host, folders, arguments.Arguments(), said);
    // What it found, as UTF-8 on its standard output, for the patch program to show.
    if (!said.empty()) {
        const auto bytes = velmora::Utf8Of(said);
        DWORD written = 0;
        static_cast<void>(::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
                                      &written, nullptr));
    }
    return static_cast<int>(code);
}
