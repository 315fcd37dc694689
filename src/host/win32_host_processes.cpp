// The Win32 host's processes: finding and starting a program with its handles, the game's job,
// waiting for it, and the named locks that keep one game to a folder.
#include "host/win32_host_services.h"

// First: it brings <windows.h> in as this file wants it (lean, without min and max), and the
// helpers the Win32 host's files share.
#include "host/win32_host_internal.h"

#include <optional>
#include <utility>
#include <vector>

namespace velmora {
namespace {
bool SetJobLimitFlags(HANDLE job, DWORD flags) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = flags;
    return ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) != FALSE;
}

}  // namespace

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

UniqueHostHandle Win32HostServices::AnnounceThisProcess(const std::wstring& name) {
    // Backed by the paging file and gone with its last handle: nothing to clean up after a crash.
    HANDLE mapping =
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), name.c_str());
    if (mapping == nullptr) {
        return {};
    }
    UniqueHostHandle announcement(*this, mapping);
    // One that already exists is held a moment by a program reading the last announcement: this
    // process's id goes over it.
    void* view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(DWORD));
    if (view == nullptr) {
        return {};
    }
    *static_cast<volatile DWORD*>(view) = ::GetCurrentProcessId();
    static_cast<void>(::UnmapViewOfFile(view));
    return announcement;
}

UniqueHostHandle Win32HostServices::OpenAnnouncedProcess(const std::wstring& name, const std::wstring& programPath) {
    DWORD id = 0;
    {
        HANDLE mapping = ::OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
        if (mapping == nullptr) {
            return {};
        }
        const UniqueHandle announcement(mapping);
        const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(DWORD));
        if (view == nullptr) {
            return {};
        }
        id = *static_cast<const volatile DWORD*>(view);
        static_cast<void>(::UnmapViewOfFile(view));
    }
    if (id == 0) {
        return {};  // made, and its id not written yet
    }
    HANDLE opened = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (opened == nullptr) {
        return {};
    }
    UniqueHostHandle process(*this, opened);
    // The id may have outlived its process and gone to another one: only the program's own counts.
    std::vector<wchar_t> image(32768);
    auto size = static_cast<DWORD>(image.size());
    if (::WaitForSingleObject(opened, 0) != WAIT_TIMEOUT ||
        !::QueryFullProcessImageNameW(opened, 0, image.data(), &size)) {
        return {};
    }
    const auto imageIdentity = IdentityOf(std::wstring(image.data(), size));
    if (!imageIdentity || imageIdentity != IdentityOf(programPath)) {
        return {};
    }
    return process;
}

void Win32HostServices::KeepCrashDialogFromChildren() {
    static_cast<void>(::SetErrorMode(::GetErrorMode() | SEM_NOGPFAULTERRORBOX));
}

}  // namespace velmora
