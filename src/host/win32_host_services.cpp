// The Win32 host: the process's own state (its console, path, command line, folder, environment)
// and the handles it closes. Files, processes and windows each have a file of their own beside this one.
#include "host/win32_host_services.h"

// First: it brings <windows.h> in as this file wants it (lean, without min and max), and the
// helpers the Win32 host's files share.
#include "host/win32_host_internal.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "host/command_line_split.h"
#include "host/module_path.h"
#include "velmora_version.h"

namespace velmora {
namespace {
static_assert(kCreateNoWindow == CREATE_NO_WINDOW);
static_assert(kCreateSuspended == CREATE_SUSPENDED);
static_assert(kJobKillOnClose == JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE);
static_assert(kJobBreakawayOk == JOB_OBJECT_LIMIT_BREAKAWAY_OK);
static_assert(kErrorFilenameExceedsRange == ERROR_FILENAME_EXCED_RANGE);
static_assert(sizeof(STARTUPINFOW) == 104 || sizeof(void*) != 8);
static_assert(kShutdownNoRetry == SHUTDOWN_NORETRY);

constexpr DWORD kEnvironmentBufferSize = 32768;

}  // namespace

bool Win32HostServices::AttachParentConsole() {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) {
        return false;
    }
    FILE* stream = nullptr;
    static_cast<void>(::freopen_s(&stream, "CONOUT$", "w", stdout));
    static_cast<void>(::freopen_s(&stream, "CONOUT$", "w", stderr));
    return true;
}

std::optional<std::wstring> Win32HostServices::ModuleFileName() {
    return QueryModulePath([](wchar_t* buffer, std::uint32_t capacity) {
        return static_cast<std::uint32_t>(::GetModuleFileNameW(nullptr, buffer, capacity));
    });
}

// The same name the resources put in the version information: one definition for both, made by
// the build from VELMORA_GAME_NAME, with no resource to look up on the way to a box.
std::wstring Win32HostServices::ProductName() {
    return L"" VELMORA_GAME_NAME;
}

ArgumentVector Win32HostServices::CommandLineArguments() {
    auto storage = std::make_unique<std::vector<std::wstring>>(SplitCommandLine(::GetCommandLineW()));
    std::vector<std::wstring_view> arguments(storage->begin(), storage->end());
    return ArgumentVector(*this, storage.release(), std::move(arguments));
}

bool Win32HostServices::SetCurrentFolder(const std::wstring& folder) {
    return ::SetCurrentDirectoryW(folder.c_str()) != FALSE;
}

void Win32HostServices::SetDllSearchDirectory(const std::wstring& directory) {
    static_cast<void>(::SetDllDirectoryW(directory.c_str()));
}

std::wstring Win32HostServices::ReadEnvironmentVariable(const std::wstring& name) {
    std::vector<wchar_t> buffer(kEnvironmentBufferSize, L'\0');
    static_cast<void>(::GetEnvironmentVariableW(name.c_str(), buffer.data(), kEnvironmentBufferSize));
    return std::wstring(buffer.data());
}

void Win32HostServices::WriteEnvironmentVariable(const std::wstring& name, const std::optional<std::wstring>& value) {
    static_cast<void>(::SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr));
}

void Win32HostServices::Pause(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

void Win32HostServices::CloseHandle(NativeHandle handle) noexcept {
    static_cast<void>(::CloseHandle(handle));
}

void Win32HostServices::ReleaseArguments(void* storage) noexcept {
    delete static_cast<std::vector<std::wstring>*>(storage);
}

}  // namespace velmora
