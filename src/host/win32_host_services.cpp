#include "host/win32_host_services.h"

// First: it brings <windows.h> in as this file wants it (lean, without min and max).
#include "host/win32_startup_block.h"

#include <winioctl.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "host/command_line_split.h"
#include "host/decimal_text.h"
#include "host/module_path.h"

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
// Every box: an error icon, and in front, though Explorer or the launcher window started us.
constexpr UINT kErrorBoxStyle = MB_ICONERROR | MB_SETFOREGROUND;

using MessageBoxFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
using CoInitializeExFunction = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFunction = void(WINAPI*)();
// <objbase.h>'s COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE, as ShellExecuteW's documentation
// asks; the lean <windows.h> leaves COM's headers out.
constexpr DWORD kComForTheShell = 0x2 | 0x4;

// user32 and shell32 are loaded only when a box has to be shown or a file opened: loading
// them costs a start more than everything else the program does.
template <typename Function>
Function LoadSystemFunction(const wchar_t* library, const char* name) {
    HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        // Systems without the search flags; both are known DLLs, always taken from the system folder.
        module = ::LoadLibraryW(library);
    }
    if (module == nullptr) {
        return nullptr;
    }
    // Through void(*)(): the one function pointer type every other converts from without complaint.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

MessageBoxFunction LoadMessageBox() {
    return LoadSystemFunction<MessageBoxFunction>(L"user32.dll", "MessageBoxW");
}

// Reads a file opened with CreateFileW.
class HandleByteStream final : public ByteStream {
public:
    explicit HandleByteStream(HANDLE file) noexcept : file_(file) {}
    HandleByteStream(const HandleByteStream&) = delete;
    HandleByteStream& operator=(const HandleByteStream&) = delete;
    ~HandleByteStream() override { static_cast<void>(::CloseHandle(file_)); }

    std::size_t Read(char* buffer, std::size_t capacity) override {
        DWORD read = 0;
        const auto wanted = static_cast<DWORD>(capacity < 0x40000000U ? capacity : 0x40000000U);
        if (!::ReadFile(file_, buffer, wanted, &read, nullptr)) {
            return 0;
        }
        return read;
    }

private:
    HANDLE file_;
};

bool SetJobLimitFlags(HANDLE job, DWORD flags) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = flags;
    return ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) != FALSE;
}

// The volume and the index of a file on it: the same for every name of the file.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { static_cast<void>(::CloseHandle(handle)); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// MoveFileExW moves folders too; a folder standing where a file belongs stays where it is.
bool MoveFileOnly(const std::wstring& from, const std::wstring& to, DWORD flags) {
    const DWORD attributes = ::GetFileAttributesW(from.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    return ::MoveFileExW(from.c_str(), to.c_str(), flags) != FALSE;
}

std::uint64_t JoinHalves(DWORD high, DWORD low) {
    return (std::uint64_t{high} << 32) | low;
}

// What the file system keeps of a file or folder: its times, size, attributes and identity.
std::optional<BY_HANDLE_FILE_INFORMATION> FileInformationOf(const std::wstring& path) {
    // Attribute access only: a running program or a file opened without sharing can still be asked.
    HANDLE opened =
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const UniqueHandle file(opened);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        return std::nullopt;
    }
    return info;
}

std::optional<FileIdentity> FileIdentityOf(const std::wstring& path) {
    const auto info = FileInformationOf(path);
    if (!info) {
        return std::nullopt;
    }
    return FileIdentity{info->dwVolumeSerialNumber, JoinHalves(info->nFileIndexHigh, info->nFileIndexLow)};
}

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

ArgumentVector Win32HostServices::CommandLineArguments() {
    auto storage = std::make_unique<std::vector<std::wstring>>(SplitCommandLine(::GetCommandLineW()));
    std::vector<std::wstring_view> arguments(storage->begin(), storage->end());
    return ArgumentVector(*this, storage.release(), std::move(arguments));
}

bool Win32HostServices::PathExists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32HostServices::IsSameFile(const std::wstring& first, const std::wstring& second) {
    // One file has one size: sizes that differ settle it without the costlier identity query.
    const auto firstSize = FileSize(first);
    const auto secondSize = FileSize(second);
    if (!firstSize || !secondSize || *firstSize != *secondSize) {
        return false;
    }
    const auto firstIdentity = FileIdentityOf(first);
    const auto secondIdentity = FileIdentityOf(second);
    return firstIdentity && secondIdentity && *firstIdentity == *secondIdentity;
}

std::optional<std::wstring> Win32HostServices::IdentityOf(const std::wstring& path) {
    const auto identity = FileIdentityOf(path);
    if (!identity) {
        return std::nullopt;
    }
    return DecimalText(identity->volume) + L":" + DecimalText(identity->index);
}

std::optional<std::wstring> Win32HostServices::FindProgram(const std::wstring& name) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::SearchPathW(nullptr, name.c_str(), L".exe", static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(length);  // the size it needs, its NUL included
    }
}

std::optional<std::string> Win32HostServices::ReadReparsePoint(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return std::nullopt;
    }
    // The link itself, not what it leads to; no access to the file's data is needed.
    HANDLE opened =
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const UniqueHandle link(opened);
    std::string buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE, '\0');
    DWORD returned = 0;
    if (!::DeviceIoControl(link.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                           static_cast<DWORD>(buffer.size()), &returned, nullptr)) {
        return std::nullopt;
    }
    buffer.resize(returned);
    return buffer;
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

std::unique_ptr<ByteStream> Win32HostServices::OpenFileForReading(const std::wstring& path) {
    // Shared every way: a settings file another program has open, even for writing, is still
    // read, and a save by rename (the launcher window's) is not refused while we read.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<HandleByteStream>(file);
}

bool Win32HostServices::MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
    return MoveFileOnly(from, to, MOVEFILE_REPLACE_EXISTING);
}

bool Win32HostServices::MoveFileIfFree(const std::wstring& from, const std::wstring& to) {
    return MoveFileOnly(from, to, 0);
}

bool Win32HostServices::CopyFileReplacing(const std::wstring& from, const std::wstring& to) {
    // Read sharing reading and deleting, never writing: a file another program only reads is
    // copied, one still being written (a running engine's log) is not. CopyFileW's own sharing
    // is not documented, and Wine's differs from Windows'.
    HANDLE source = ::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
        return false;
    }
    const UniqueHandle reader(source);
    HANDLE target = ::CreateFileW(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        return false;
    }
    const UniqueHandle writer(target);
    std::vector<char> buffer(std::size_t{64} * 1024);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(reader.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            return false;
        }
        if (read == 0) {
            return true;
        }
        DWORD written = 0;
        if (!::WriteFile(writer.get(), buffer.data(), read, &written, nullptr) || written != read) {
            return false;
        }
    }
}

std::optional<std::uint64_t> Win32HostServices::FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return JoinHalves(data.nFileSizeHigh, data.nFileSizeLow);
}

bool Win32HostServices::RemoveFile(const std::wstring& path) {
    return ::DeleteFileW(path.c_str()) != FALSE;
}

std::optional<FileStamp> Win32HostServices::StampOf(const std::wstring& path) {
    const auto info = FileInformationOf(path);
    if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return FileStamp{JoinHalves(info->ftLastWriteTime.dwHighDateTime, info->ftLastWriteTime.dwLowDateTime),
                     JoinHalves(info->nFileSizeHigh, info->nFileSizeLow),
                     JoinHalves(info->nFileIndexHigh, info->nFileIndexLow)};
}

std::optional<LocalTime> Win32HostServices::LocalWriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    // Through the time zone's rules for that date, summer time included, as Explorer shows it.
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        !::FileTimeToSystemTime(&data.ftLastWriteTime, &universal) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
        return std::nullopt;
    }
    return LocalTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

std::optional<FileTail> Win32HostServices::ReadFileTail(const std::wstring& path, std::size_t maxBytes) {
    // Read while the engine, an editor or a viewer has it open too.
    HANDLE opened = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const UniqueHandle file(opened);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return std::nullopt;
    }
    FileTail tail;
    tail.size = static_cast<std::uint64_t>(size.QuadPart);
    const std::uint64_t wanted = tail.size < maxBytes ? tail.size : maxBytes;
    LARGE_INTEGER start{};
    start.QuadPart = static_cast<LONGLONG>(tail.size - wanted);
    if (!::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) {
        return std::nullopt;
    }
    tail.bytes.resize(static_cast<std::size_t>(wanted));
    std::size_t filled = 0;
    // A file still being written may end sooner than its size said: what was read is its tail.
    while (filled < tail.bytes.size()) {
        DWORD read = 0;
        const auto left = static_cast<DWORD>(tail.bytes.size() - filled);
        if (!::ReadFile(file.get(), tail.bytes.data() + filled, left, &read, nullptr) || read == 0) {
            break;
        }
        filled += read;
    }
    tail.bytes.resize(filled);
    return tail;
}

HostOutcome Win32HostServices::WriteNewFile(const std::wstring& path, std::string_view bytes) {
    HANDLE created = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        return {false, ::GetLastError()};
    }
    UniqueHandle file(created);
    std::size_t done = 0;
    DWORD error = 0;
    while (done < bytes.size() && error == 0) {
        DWORD written = 0;
        const auto left = static_cast<DWORD>(bytes.size() - done < 0x40000000U ? bytes.size() - done : 0x40000000U);
        if (!::WriteFile(file.get(), bytes.data() + done, left, &written, nullptr)) {
            error = ::GetLastError();
        }
        done += written;
    }
    // On the disk before it takes the old file's place: a power cut leaves one file or the other.
    if (error == 0 && !::FlushFileBuffers(file.get())) {
        error = ::GetLastError();
    }
    file.reset();
    if (error != 0) {
        static_cast<void>(::DeleteFileW(path.c_str()));
        return {false, error};
    }
    return {true, 0};
}

HostOutcome Win32HostServices::ReplaceFileWith(const std::wstring& from, const std::wstring& to) {
    if (MoveFileOnly(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return {true, 0};
    }
    return {false, ::GetLastError()};
}

PathKind Win32HostServices::KindOfPath(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::Missing : PathKind::Unknown;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return PathKind::Folder;
    }
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? PathKind::ReadOnlyFile : PathKind::File;
}

void Win32HostServices::Pause(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

namespace {

// A run log: written by the engine, read by anyone meanwhile, inherited by the engine alone.
HANDLE CreateLogFile(const std::wstring& path, DWORD disposition) {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof(inheritable);
    inheritable.lpSecurityDescriptor = nullptr;
    inheritable.bInheritHandle = TRUE;
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

}  // namespace

UniqueHostHandle Win32HostServices::CreateRunLog(const std::wstring& path) {
    HANDLE log = CreateLogFile(path, CREATE_ALWAYS);
    return log == INVALID_HANDLE_VALUE ? UniqueHostHandle() : UniqueHostHandle(*this, log);
}

UniqueHostHandle Win32HostServices::CreateRunLogIfFree(const std::wstring& path) {
    HANDLE log = CreateLogFile(path, CREATE_NEW);
    return log == INVALID_HANDLE_VALUE ? UniqueHostHandle() : UniqueHostHandle(*this, log);
}

UniqueHostHandle Win32HostServices::OpenNullInput() {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof(inheritable);
    inheritable.bInheritHandle = TRUE;
    HANDLE device = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    return device == INVALID_HANDLE_VALUE ? UniqueHostHandle() : UniqueHostHandle(*this, device);
}

NativeHandle Win32HostServices::StandardInput() {
    return ::GetStdHandle(STD_INPUT_HANDLE);
}

bool Win32HostServices::IsInheritable(NativeHandle handle) {
    DWORD flags = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetHandleInformation(handle, &flags) &&
           (flags & HANDLE_FLAG_INHERIT) != 0;
}

void Win32HostServices::SetShutdownOrder(std::uint32_t level, std::uint32_t flags) {
    static_cast<void>(::SetProcessShutdownParameters(level, flags));
}

StartupBlock::StartupBlock(const ProcessStartRequest& request)
    : listed_(request.inheritedHandles.begin(), request.inheritedHandles.end()), creationFlags_(request.creationFlags) {
    // The size tells Windows which of the two blocks it got: with EXTENDED_STARTUPINFO_PRESENT it
    // must be the extended one's, or Windows fails the start (error 87) or skips the handle list.
    block_.StartupInfo.cb = sizeof(STARTUPINFOW);
    if (request.standardHandles) {
        block_.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        block_.StartupInfo.hStdInput = request.standardHandles->input;
        block_.StartupInfo.hStdOutput = request.standardHandles->output;
        block_.StartupInfo.hStdError = request.standardHandles->error;
    }
    if (listed_.empty()) {
        return;
    }
    SIZE_T size = 0;
    static_cast<void>(::InitializeProcThreadAttributeList(nullptr, 1, 0, &size));
    attributeStorage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStorage_.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
        error_ = ::GetLastError();
        return;
    }
    attributes_ = list;
    listedBytes_ = listed_.size() * sizeof(HANDLE);
    if (!::UpdateProcThreadAttribute(attributes_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, listed_.data(), listedBytes_,
                                     nullptr, nullptr)) {
        error_ = ::GetLastError();
        return;
    }
    block_.StartupInfo.cb = sizeof(STARTUPINFOEXW);
    block_.lpAttributeList = attributes_;
    creationFlags_ |= EXTENDED_STARTUPINFO_PRESENT;
}

StartupBlock::~StartupBlock() {
    if (attributes_ != nullptr) {
        ::DeleteProcThreadAttributeList(attributes_);
    }
}

ProcessStartResult Win32HostServices::StartProcess(const ProcessStartRequest& request) {
    ProcessStartResult result;
    StartupBlock startup(request);
    if (startup.Error() != 0) {
        result.error = startup.Error();
        return result;
    }
    // CreateProcessW may write into the command line, so it gets its own copy.
    std::vector<wchar_t> commandLine(request.commandLine.begin(), request.commandLine.end());
    commandLine.push_back(L'\0');

    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, startup.InheritHandles(),
                          startup.CreationFlags(), nullptr, request.currentDirectory.c_str(), startup.Info(), &info)) {
        result.error = ::GetLastError();
        return result;
    }
    result.started = true;
    result.process = UniqueHostHandle(*this, info.hProcess);
    result.thread = UniqueHostHandle(*this, info.hThread);
    return result;
}

HostOutcome Win32HostServices::ResumeStartedProcess(NativeHandle thread) {
    if (::ResumeThread(thread) == static_cast<DWORD>(-1)) {
        return {false, ::GetLastError()};
    }
    return {true, 0};
}

void Win32HostServices::EndProcess(NativeHandle process, ExitCode exitCode) {
    static_cast<void>(::TerminateProcess(process, exitCode));
}

UniqueHostHandle Win32HostServices::CreateJob(std::uint32_t limitFlags) {
    // Not inheritable: only this process holds it, so the job closes when this process ends, however it ends.
    UniqueHostHandle job(*this, ::CreateJobObjectW(nullptr, nullptr));
    if (job && !SetJobLimitFlags(job.Get(), limitFlags)) {
        job.Reset();
    }
    return job;
}

bool Win32HostServices::AssignProcessToJob(NativeHandle job, NativeHandle process) {
    return ::AssignProcessToJobObject(job, process) != FALSE;
}

void Win32HostServices::ClearJobLimits(NativeHandle job) {
    static_cast<void>(SetJobLimitFlags(job, 0));
}

std::optional<ExitCode> Win32HostServices::WaitForExitCode(NativeHandle process) {
    DWORD exitCode = 0;
    if (::WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 || !::GetExitCodeProcess(process, &exitCode)) {
        return std::nullopt;
    }
    return exitCode;
}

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

bool Win32HostServices::OpenWithSystem(const std::wstring& path) {
    // shell32 and ole32, like user32, only when they are needed: most runs never open anything.
    const auto shellExecute = LoadSystemFunction<ShellExecuteFunction>(L"shell32.dll", "ShellExecuteW");
    if (!shellExecute) {
        return false;
    }
    // ShellExecuteW may hand the work to a shell extension, which needs COM on this thread.
    const auto initialize = LoadSystemFunction<CoInitializeExFunction>(L"ole32.dll", "CoInitializeEx");
    const auto uninitialize = LoadSystemFunction<CoUninitializeFunction>(L"ole32.dll", "CoUninitialize");
    const bool comReady =
        initialize != nullptr && uninitialize != nullptr && SUCCEEDED(initialize(nullptr, kComForTheShell));
    // Above 32 is success; 31 (SE_ERR_NOASSOC) is a fresh system without a program for the kind.
    const auto result =
        reinterpret_cast<INT_PTR>(shellExecute(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (comReady) {
        uninitialize();
    }
    return result > 32;
}

std::optional<UniqueHostHandle> Win32HostServices::ClaimNamedLock(const std::wstring& name) {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        return UniqueHostHandle();  // not even the name: nothing to guard with
    }
    UniqueHostHandle lock(*this, mutex);
    switch (::WaitForSingleObject(mutex, 0)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:  // its holder ended without letting go: free
            return lock;
        case WAIT_TIMEOUT:
            return std::nullopt;
        default:
            return UniqueHostHandle();
    }
}

void Win32HostServices::ReleaseNamedLock(NativeHandle lock) {
    static_cast<void>(::ReleaseMutex(lock));
}

namespace {

using EnumWindowsFunction = BOOL(WINAPI*)(WNDENUMPROC, LPARAM);
using WindowProcessFunction = DWORD(WINAPI*)(HWND, LPDWORD);
using WindowQuestionFunction = BOOL(WINAPI*)(HWND);
using ShowWindowFunction = BOOL(WINAPI*)(HWND, int);
using AllowForegroundFunction = BOOL(WINAPI*)(DWORD);

struct WindowSearch {
    const std::wstring* programPath;
    WindowProcessFunction processOf;
    WindowQuestionFunction isVisible;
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

BOOL CALLBACK LookAtWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD process = 0;
    if (!search.isVisible(window) || search.processOf(window, &process) == 0 ||
        !ProcessRuns(process, *search.programPath)) {
        return TRUE;
    }
    search.found = window;
    search.process = process;
    return FALSE;
}

}  // namespace

bool Win32HostServices::BringProgramWindowToFront(const std::wstring& programPath) {
    const auto enumWindows = LoadSystemFunction<EnumWindowsFunction>(L"user32.dll", "EnumWindows");
    const auto processOf = LoadSystemFunction<WindowProcessFunction>(L"user32.dll", "GetWindowThreadProcessId");
    const auto isVisible = LoadSystemFunction<WindowQuestionFunction>(L"user32.dll", "IsWindowVisible");
    const auto isIconic = LoadSystemFunction<WindowQuestionFunction>(L"user32.dll", "IsIconic");
    const auto showWindow = LoadSystemFunction<ShowWindowFunction>(L"user32.dll", "ShowWindow");
    const auto toFront = LoadSystemFunction<WindowQuestionFunction>(L"user32.dll", "SetForegroundWindow");
    const auto allow = LoadSystemFunction<AllowForegroundFunction>(L"user32.dll", "AllowSetForegroundWindow");
    if (!enumWindows || !processOf || !isVisible || !isIconic || !showWindow || !toFront || !allow) {
        return false;
    }
    WindowSearch search{&programPath, processOf, isVisible, nullptr, 0};
    static_cast<void>(enumWindows(&LookAtWindow, reinterpret_cast<LPARAM>(&search)));
    if (search.found == nullptr) {
        return false;
    }
    // The player just started this program, so it holds the foreground: handed on to the game.
    static_cast<void>(allow(search.process));
    if (isIconic(search.found)) {
        static_cast<void>(showWindow(search.found, SW_RESTORE));
    }
    static_cast<void>(toFront(search.found));
    return true;
}

void Win32HostServices::KeepCrashDialogFromChildren() {
    static_cast<void>(::SetErrorMode(::GetErrorMode() | SEM_NOGPFAULTERRORBOX));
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

void Win32HostServices::CloseHandle(NativeHandle handle) noexcept {
    static_cast<void>(::CloseHandle(handle));
}

void Win32HostServices::ReleaseArguments(void* storage) noexcept {
    delete static_cast<std::vector<std::wstring>*>(storage);
}

}  // namespace velmora
