// The Win32 host's windows and boxes: the error boxes, opening a file as the player's system
// would, bringing a program's window to the front, and how this program was started.
#include "host/win32_host_services.h"
#include "host/windows_version_text.h"

// First: it brings <windows.h> in as this file wants it (lean, without min and max), and the
// helpers the Win32 host's files share.
#include "host/win32_host_internal.h"

#include "host/decimal_text.h"

#include <optional>
#include <vector>

namespace velmora {
namespace {

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

}  // namespace

void Win32HostServices::ShowErrorMessage(const std::wstring& text, const std::wstring& caption) {
    if (const auto messageBox = LoadMessageBox()) {
        static_cast<void>(messageBox(nullptr, text.c_str(), caption.c_str(), kErrorBoxStyle));
    }
}

BoxAnswer Win32HostServices::AskErrorQuestion(const std::wstring& text, const std::wstring& caption) {
    const auto messageBox = LoadMessageBox();
    if (!messageBox) {
        return BoxAnswer::NotShown;
    }
    switch (messageBox(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_DEFBUTTON1 | kErrorBoxStyle)) {
        case IDYES:
            return BoxAnswer::Yes;
        case IDNO:
            return BoxAnswer::No;
        default:
            return BoxAnswer::NotShown;
    }
}

bool Win32HostServices::StartedFromShortcut() {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ::GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_TITLEISLINKNAME) != 0;
}

namespace {

// ShellExecuteW's "open" of `file` with `parameters`. shell32 and ole32, like user32, are loaded
// only when they are needed: most runs never open anything.
bool ShellOpen(const wchar_t* file, const wchar_t* parameters) {
    const auto shellExecute = LoadSystemFunction<ShellExecuteFunction>(L"shell32.dll", "ShellExecuteW");
    if (!shellExecute) {
        return false;
    }
    const ComForTheShell com;
    // Above 32 is success; 31 (SE_ERR_NOASSOC) is a fresh system without a program for the kind.
    const auto result =
        reinterpret_cast<INT_PTR>(shellExecute(nullptr, L"open", file, parameters, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

using KnownFolderFunction = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
using TaskFreeFunction = void(WINAPI*)(LPVOID);
// FOLDERID_Desktop and FOLDERID_Profile, from <knownfolders.h>.
constexpr GUID kDesktopFolder{0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};
constexpr GUID kProfileFolder{0x5E6C858F, 0x0E22, 0x4760, {0x9A, 0xFE, 0xEA, 0x33, 0x17, 0xB6, 0x71, 0x73}};

std::optional<std::wstring> KnownFolder(const GUID& which) {
    const auto known = LoadSystemFunction<KnownFolderFunction>(L"shell32.dll", "SHGetKnownFolderPath");
    const auto free = LoadSystemFunction<TaskFreeFunction>(L"ole32.dll", "CoTaskMemFree");
    PWSTR path = nullptr;
    if (!known || !free || FAILED(known(which, 0, nullptr, &path)) || path == nullptr) {
        if (path != nullptr && free) {
            free(path);
        }
        return std::nullopt;
    }
    std::wstring folder = path;
    free(path);
    return folder;
}

}  // namespace

bool Win32HostServices::OpenWithSystem(const std::wstring& path) {
    return ShellOpen(path.c_str(), nullptr);
}

bool Win32HostServices::ShowInFolder(const std::wstring& path) {
    // Explorer's own switch: its folder open, with the file selected.
    const std::wstring select = L"/select,\"" + path + L"\"";
    return ShellOpen(L"explorer.exe", select.c_str());
}

std::optional<std::wstring> Win32HostServices::DesktopFolder() {
    return KnownFolder(kDesktopFolder);
}

std::optional<std::wstring> Win32HostServices::UserProfileFolder() {
    return KnownFolder(kProfileFolder);
}

namespace {

// A folder a call writes into a buffer, returning its length (0: failed; more than the buffer:
// the size it needs). Windows' own folders are short.
template <typename Call>
std::optional<std::wstring> FolderFrom(Call call) {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = call(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0 || length >= folder.size()) {
        return std::nullopt;
    }
    folder.resize(length);
    return folder;
}

constexpr std::uint16_t kMachineI386 = 0x014C;

}  // namespace

std::optional<std::wstring> Win32HostServices::SystemFolderFor(std::uint16_t machine) {
    // A 32-bit program's System32 is SysWOW64 on 64-bit Windows; 32-bit Windows has none.
    if (machine == kMachineI386) {
        if (auto wow = FolderFrom([](wchar_t* buffer, UINT size) { return ::GetSystemWow64DirectoryW(buffer, size); })) {
            return wow;
        }
    }
    return FolderFrom([](wchar_t* buffer, UINT size) { return ::GetSystemDirectoryW(buffer, size); });
}

std::optional<std::wstring> Win32HostServices::WindowsFolder() {
    return FolderFrom([](wchar_t* buffer, UINT size) { return ::GetWindowsDirectoryW(buffer, size); });
}

std::optional<std::wstring> Win32HostServices::ShortPathOf(const std::wstring& path) {
    std::wstring shortPath(MAX_PATH, L'\0');
    DWORD length = ::GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    if (length >= shortPath.size()) {
        shortPath.resize(length);
        length = ::GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    }
    if (length == 0 || length >= shortPath.size()) {
        return std::nullopt;
    }
    shortPath.resize(length);
    return shortPath;
}

std::optional<std::wstring> Win32HostServices::AccountName() {
    // advapi32 loaded only here, where a report is made: no program of the game imports it.
    using UserNameFunction = BOOL(WINAPI*)(LPWSTR, LPDWORD);
    const auto userName = LoadSystemFunction<UserNameFunction>(L"advapi32.dll", "GetUserNameW");
    wchar_t name[257];
    DWORD size = static_cast<DWORD>(std::size(name));
    if (!userName || !userName(name, &size) || size == 0) {
        return std::nullopt;
    }
    return std::wstring(name, size - 1);  // the size counts the terminating NUL
}

std::optional<std::wstring> Win32HostServices::ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = static_cast<DWORD>(std::size(name));
    if (!::GetComputerNameW(name, &size) || size == 0) {
        return std::nullopt;
    }
    return std::wstring(name, size);
}

std::wstring Win32HostServices::WindowsVersionText() {
    // RtlGetVersion answers what the system is; GetVersionExW answers what this program's manifest
    // lets it see.
    using VersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto version = LoadSystemFunction<VersionFunction>(L"ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!version || version(&info) != 0) {
        return kUnknownWindowsVersionText;
    }
    return WindowsVersionTextOf(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
}

std::optional<std::wstring> Win32HostServices::WineVersion() {
    // Wine's ntdll says its version; Windows' has no such function.
    using WineVersionFunction = const char*(CDECL*)();
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto version = ntdll == nullptr ? nullptr
                                          : reinterpret_cast<WineVersionFunction>(reinterpret_cast<void (*)()>(
                                                ::GetProcAddress(ntdll, "wine_get_version")));
    if (version == nullptr || version() == nullptr) {
        return std::nullopt;
    }
    std::wstring text;
    for (const char* c = version(); *c != '\0' && text.size() < 32; ++c) {
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
    return text;
}

std::optional<int> Win32HostServices::UtcOffsetMinutes() {
    TIME_ZONE_INFORMATION zone{};
    const DWORD which = ::GetTimeZoneInformation(&zone);
    if (which == TIME_ZONE_ID_INVALID) {
        return std::nullopt;
    }
    // Windows gives the bias the other way round (UTC = local + bias), and daylight time's apart.
    const LONG bias = zone.Bias + (which == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
    return static_cast<int>(-bias);
}

LocalTime Win32HostServices::LocalNow() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

namespace {
using EnumWindowsFunction = BOOL(WINAPI*)(WNDENUMPROC, LPARAM);
using WindowProcessFunction = DWORD(WINAPI*)(HWND, LPDWORD);
using WindowQuestionFunction = BOOL(WINAPI*)(HWND);
using ShowWindowFunction = BOOL(WINAPI*)(HWND, int);
using AllowForegroundFunction = BOOL(WINAPI*)(DWORD);

using WindowPropertyFunction = HANDLE(WINAPI*)(HWND, LPCWSTR);

// One visible window to bring to the front: of a process started from `programPath`, or else one
// that carries the property `mark`.
struct WindowSearch {
    const std::wstring* programPath;
    const std::wstring* mark;
    WindowProcessFunction processOf;
    WindowQuestionFunction isVisible;
    WindowPropertyFunction propertyOf;
    HWND found;
    DWORD process;
};

// Whether a process was started from the file at `path` (its image, by its full name).
bool ProcessRuns(DWORD process, const std::wstring& path) {
    HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) {
        return false;
    }
    const UniqueHandle owned(handle);
    std::vector<wchar_t> image(32768);
    auto size = static_cast<DWORD>(image.size());
    if (!::QueryFullProcessImageNameW(owned.get(), 0, image.data(), &size)) {
        return false;
    }
    return ::CompareStringOrdinal(image.data(), static_cast<int>(size), path.c_str(), static_cast<int>(path.size()),
                                  TRUE) == CSTR_EQUAL;
}

bool IsSought(const WindowSearch& search, HWND window, DWORD process) {
    if (search.mark != nullptr) {
        return search.propertyOf(window, search.mark->c_str()) != nullptr;
    }
    return ProcessRuns(process, *search.programPath);
}

BOOL CALLBACK LookAtWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD process = 0;
    if (!search.isVisible(window) || search.processOf(window, &process) == 0 || !IsSought(search, window, process)) {
        return TRUE;
    }
    search.found = window;
    search.process = process;
    return FALSE;
}

// user32 is loaded at run time: Velmora.exe imports nothing of it, and loads it only when it needs it.
bool BringWindowToFront(const std::wstring* programPath, const std::wstring* mark) {
    const auto enumWindows = LoadSystemFunction<EnumWindowsFunction>(L"user32.dll", "EnumWindows");
    const auto processOf = LoadSystemFunction<WindowProcessFunction>(L"user32.dll", "GetWindowThreadProcessId");
    const auto isVisible = LoadSystemFunction<WindowQuestionFunction>(L"user32.dll", "IsWindowVisible");
    const auto propertyOf = LoadSystemFunction<WindowPropertyFunction>(L"user32.dll", "GetPropW");
    const auto isIconic = LoadSystemFunction<WindowQuestionFunction>(L"user32.dll", "IsIconic");
    const auto showWindow = LoadSystemFunction<ShowWindowFunction>(L"user32.dll", "ShowWindow");
    const auto toFront = LoadSystemFunction<WindowQuestionFunction>(L"user32.dll", "SetForegroundWindow");
    const auto allow = LoadSystemFunction<AllowForegroundFunction>(L"user32.dll", "AllowSetForegroundWindow");
    if (!enumWindows || !processOf || !isVisible || !propertyOf || !isIconic || !showWindow || !toFront || !allow) {
        return false;
    }
    WindowSearch search{programPath, mark, processOf, isVisible, propertyOf, nullptr, 0};
    static_cast<void>(enumWindows(&LookAtWindow, reinterpret_cast<LPARAM>(&search)));
    if (search.found == nullptr) {
        return false;
    }
    // The player just started this program, so it holds the foreground: handed on to the window.
    static_cast<void>(allow(search.process));
    if (isIconic(search.found)) {
        static_cast<void>(showWindow(search.found, SW_RESTORE));
    }
    static_cast<void>(toFront(search.found));
    return true;
}

}  // namespace

bool Win32HostServices::BringProgramWindowToFront(const std::wstring& programPath) {
    return BringWindowToFront(&programPath, nullptr);
}

bool Win32HostServices::BringMarkedWindowToFront(const std::wstring& mark) {
    return BringWindowToFront(nullptr, &mark);
}

bool Win32HostServices::OpenInNotepad(const std::wstring& path) {
    // From the system folder by its full path: never a notepad.exe lying in the game's folder.
    wchar_t system[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    const std::wstring program = std::wstring(system, length) + L"\\notepad.exe";
    std::wstring commandLine = L"\"" + program + L"\" \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started)) {
        return false;
    }
    static_cast<void>(::CloseHandle(started.hThread));
    static_cast<void>(::CloseHandle(started.hProcess));
    return true;
}

}  // namespace velmora
