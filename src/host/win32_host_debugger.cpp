// The Win32 host as the debugger of the engine (crash dumps on): where a crash happened, a
// minidump of it, and the engine's OutputDebugString text in its log. Nothing of this runs unless
// the release asked for dumps.
#include "host/win32_host_services.h"

// First: it brings <windows.h> in as this file wants it, and the helpers the host's files share.
#include "host/win32_host_internal.h"

#include <string>
#include <vector>

#include "host/folder_path.h"

namespace velmora {
namespace {

// <minidumpapi.h>'s, loaded only when a dump is written: dbghelp is no DLL a start should load.
enum DumpType : DWORD { kMiniDumpNormal = 0, kMiniDumpWithUnloadedModules = 0x20, kMiniDumpWithThreadInfo = 0x1000 };
struct DumpException {
    DWORD threadId;
    EXCEPTION_POINTERS* pointers;
    BOOL clientPointers;
};
using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, DWORD, DumpException*, void*, void*);

// The exit code of a breakpoint a 32-bit process's loader hits under WOW64.
constexpr DWORD kWow64Breakpoint = 0x4000001F;
constexpr wchar_t kDebugLinePrefix[] = L"[OutputDebugString] ";

// A module the engine has loaded: where, and the handle of its file the event gave, kept until it
// is unloaded. Its name and size are asked only after a crash: a run that does not crash pays for
// neither.
struct LoadedModule {
    std::uintptr_t base;
    HANDLE file;
};

void CloseImage(HANDLE file) {
    if (file != nullptr && file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
    }
}

// The modules, whose files' handles go with them however the loop ends.
struct LoadedModules {
    std::vector<LoadedModule> list;
    LoadedModules() = default;
    LoadedModules(const LoadedModules&) = delete;
    LoadedModules& operator=(const LoadedModules&) = delete;
    ~LoadedModules() {
        for (const auto& module : list) {
            CloseImage(module.file);
        }
    }
};

// A module's file name from its file's handle.
std::wstring NameOfImage(HANDLE file) {
    std::wstring name;
    if (file != nullptr && file != INVALID_HANDLE_VALUE) {
        std::vector<wchar_t> path(MAX_PATH * 4);
        const DWORD length =
            ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length > 0 && length < path.size()) {
            name = FileNameOf(std::wstring_view(path.data(), length));
        }
    }
    return name;
}

// SizeOfImage from the module's headers in the engine's memory; 0 where they cannot be read.
std::uintptr_t SizeOfImage(HANDLE process, std::uintptr_t base) {
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS64 nt{};
    SIZE_T read = 0;
    if (!::ReadProcessMemory(process, reinterpret_cast<void*>(base), &dos, sizeof(dos), &read) ||
        dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0 || dos.e_lfanew > 0x10000 ||
        !::ReadProcessMemory(process, reinterpret_cast<void*>(base + static_cast<std::uintptr_t>(dos.e_lfanew)), &nt,
                             sizeof(nt), &read) ||
        nt.Signature != IMAGE_NT_SIGNATURE) {
        return 0;
    }
    return nt.FileHeader.Machine == IMAGE_FILE_MACHINE_I386
               ? reinterpret_cast<const IMAGE_NT_HEADERS32&>(nt).OptionalHeader.SizeOfImage
               : nt.OptionalHeader.SizeOfImage;
}

// The text of an OUTPUT_DEBUG_STRING event, on a line of its own in the log.
void CopyDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info, HANDLE log) {
    if (log == nullptr || info.nDebugStringLength == 0) {
        return;
    }
    const std::size_t count = info.nDebugStringLength < 8192 ? info.nDebugStringLength : 8192;
    std::wstring text;
    SIZE_T read = 0;
    if (info.fUnicode) {
        text.resize(count);
        if (!::ReadProcessMemory(process, info.lpDebugStringData, text.data(), count * sizeof(wchar_t), &read)) {
            return;
        }
        text.resize(read / sizeof(wchar_t));
    } else {
        std::string bytes(count, '\0');
        if (!::ReadProcessMemory(process, info.lpDebugStringData, bytes.data(), count, &read)) {
            return;
        }
        bytes.resize(read);
        text.resize(bytes.size());
        const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                                 static_cast<int>(text.size()));
        text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    while (!text.empty() && (text.back() == L'\0' || text.back() == L'\n' || text.back() == L'\r')) {
        text.pop_back();
    }
    const std::wstring line = kDebugLinePrefix + text + L"\r\n";
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                           nullptr);
    std::string utf8(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), utf8.data(), size, nullptr, nullptr);
    DWORD written = 0;
    static_cast<void>(::WriteFile(log, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr));
}

bool WriteDump(HANDLE process, DWORD processId, const DEBUG_EVENT& event, const std::wstring& dumpPath,
               bool withException) {
    const auto writeDump = LoadSystemFunction<MiniDumpWriteDumpFunction>(L"dbghelp.dll", "MiniDumpWriteDump");
    if (!writeDump) {
        return false;
    }
    const auto folderEnd = dumpPath.find_last_of(L'\\');
    if (folderEnd != std::wstring::npos) {
        static_cast<void>(::CreateDirectoryW(dumpPath.substr(0, folderEnd).c_str(), nullptr));
    }
    HANDLE file = ::CreateFileW(dumpPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // The faulting thread's registers, read here: the pointers are this program's (clientPointers 0).
    // Wine's dump writer fails on any exception given to it (seen with Wine 8.0), in this process or
    // laid in the engine's: under Wine the dump has the threads, stacks and modules without it.
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    EXCEPTION_RECORD record = event.u.Exception.ExceptionRecord;
    EXCEPTION_POINTERS pointers{&record, &context};
    DumpException exception{event.dwThreadId, &pointers, FALSE};
    HANDLE thread = withException ? ::OpenThread(THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, event.dwThreadId)
                                  : nullptr;
    const bool haveContext = thread != nullptr && ::GetThreadContext(thread, &context) != 0;
    if (thread != nullptr) {
        ::CloseHandle(thread);
    }
    const BOOL written = writeDump(process, processId, file,
                                   kMiniDumpNormal | kMiniDumpWithUnloadedModules | kMiniDumpWithThreadInfo,
                                   haveContext ? &exception : nullptr, nullptr, nullptr);
    ::CloseHandle(file);
    if (!written) {
        static_cast<void>(::DeleteFileW(dumpPath.c_str()));
    }
    return written != FALSE;
}

}  // namespace

DebuggedEnd Win32HostServices::DebugEngine(NativeHandle process, NativeHandle log, const std::wstring& dumpPath) {
    DebuggedEnd end;
    LoadedModules loaded;
    auto& modules = loaded.list;
    bool loaderBreakpointSeen = false;
    const DWORD processId = ::GetProcessId(process);
    for (;;) {
        DEBUG_EVENT event{};
        if (!::WaitForDebugEvent(&event, INFINITE)) {
            // No debugger after all: the engine runs on, and its end is waited for as without one.
            end.exitCode = WaitForExitCode(process);
            return end;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT: {
                modules.push_back({reinterpret_cast<std::uintptr_t>(event.u.CreateProcessInfo.lpBaseOfImage),
                                   event.u.CreateProcessInfo.hFile});
                // The process and thread handles the event gives are the system's to close.
                break;
            }
            case LOAD_DLL_DEBUG_EVENT: {
                modules.push_back({reinterpret_cast<std::uintptr_t>(event.u.LoadDll.lpBaseOfDll), event.u.LoadDll.hFile});
                break;
            }
            case UNLOAD_DLL_DEBUG_EVENT: {
                const auto base = reinterpret_cast<std::uintptr_t>(event.u.UnloadDll.lpBaseOfDll);
                std::erase_if(modules, [base](const LoadedModule& module) {
                    if (module.base != base) {
                        return false;
                    }
                    CloseImage(module.file);
                    return true;
                });
                break;
            }
            case OUTPUT_DEBUG_STRING_EVENT:
                CopyDebugString(process, event.u.DebugString, log);
                break;
            case EXCEPTION_DEBUG_EVENT: {
                const DWORD code = event.u.Exception.ExceptionRecord.ExceptionCode;
                if (!loaderBreakpointSeen && (code == EXCEPTION_BREAKPOINT || code == kWow64Breakpoint)) {
                    loaderBreakpointSeen = true;  // the loader's own, which every debugger gets
                    break;
                }
                // The engine's to handle, at once and untouched.
                status = DBG_EXCEPTION_NOT_HANDLED;
                if (event.u.Exception.dwFirstChance != 0 || end.crash) {
                    break;
                }
                // Not handled: the crash. Where it happened, and a dump, before it ends.
                end.crash = code;
                const auto address = reinterpret_cast<std::uintptr_t>(event.u.Exception.ExceptionRecord.ExceptionAddress);
                // The module that holds the address: the highest base below it, within its size.
                end.faultOffset = address;
                const LoadedModule* holder = nullptr;
                for (const auto& module : modules) {
                    const auto size = address >= module.base ? SizeOfImage(process, module.base) : 0;
                    if (address >= module.base && (size == 0 || address - module.base < size) &&
                        (holder == nullptr || module.base > holder->base)) {
                        holder = &module;
                    }
                }
                if (holder != nullptr) {
                    end.faultModule = NameOfImage(holder->file);
                    end.faultOffset = end.faultModule.empty() ? address : address - holder->base;
                }
                end.dumpWritten = WriteDump(process, processId, event, dumpPath, !WineVersion());
                // It ends with the exception's code, as Windows ends it. Ended here: Wine would
                // instead start its own debugger for it, which cannot attach, and it would hang.
                static_cast<void>(::TerminateProcess(process, code));
                break;
            }
            case EXIT_PROCESS_DEBUG_EVENT:
                end.exitCode = event.u.ExitProcess.dwExitCode;
                static_cast<void>(::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE));
                return end;
            default:
                break;
        }
        if (!::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status)) {
            end.exitCode = WaitForExitCode(process);
            return end;
        }
    }
}

}  // namespace velmora
