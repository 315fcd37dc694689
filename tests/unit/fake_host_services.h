#pragma once

// A HostServices that answers from a script and records every call, in order.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/host_services.h"

namespace velmora::testing {

struct MessageBoxCall {
    std::wstring text;
    std::wstring caption;
};

struct ScriptedStart {
    bool succeeds = true;
    std::uint32_t error = 0;
};

class FakeHostServices final : public HostServices {
public:
    // --- the script ---
    bool parentConsole = false;
    std::optional<std::wstring> modulePath = L"C:\\Games\\Velmora\\Velmora.exe";
    std::optional<std::vector<std::wstring>> arguments = std::vector<std::wstring>{L"Velmora.exe"};
    std::set<std::wstring> existingPaths;
    std::map<std::wstring, int> fileIdentities;         // paths of one file share a number; others cannot be asked
    std::map<std::wstring, std::wstring> programs;      // bare name -> the file a search finds
    std::map<std::wstring, std::string> reparsePoints;  // path -> the whole reparse data
    bool currentFolderSettable = true;
    std::map<std::wstring, std::string> files;  // readable files and their bytes
    bool readRealFiles = false;                 // open files on disk instead of `files`
    std::map<std::wstring, std::wstring> environment;
    bool filesMovable = true;           // false: no move succeeds
    bool filesCopyable = true;          // false: no copy succeeds
    std::set<std::wstring> refused;     // moves, copies and deletions, as recorded in `calls`, that fail
    std::set<std::wstring> filesInUse;  // written by a running engine: neither moved, deleted, copied nor recreated
    // Open in a reader that shares reading and writing, not deleting: neither moved nor deleted,
    // but copied from and to, and recreated.
    std::set<std::wstring> filesHeldForReading;
    // Open in a reader that shares only reading (FILE_SHARE_READ, as some log viewers open files):
    // copied from, and nothing else.
    std::set<std::wstring> filesHeldSharingOnlyReading;
    bool copiesStopHalfWay = false;  // a full disk: every copy writes half of the file, then fails
    bool runLogCreatable = true;
    std::set<NativeHandle> notInheritable;  // handles IsInheritable says no to, besides null
    BoxAnswer answer = BoxAnswer::No;       // what AskErrorQuestion and AskErrorChoice(OfThree) return
    PermittedRun permittedRun{PermittedRun::Kind::Ended, 0};  // how each RunWithPermission ends
    // What DebugEngine saw, besides the exit code (`exitCode`): a crash, where, and a dump.
    DebuggedEnd debugged;
    std::vector<std::wstring> dumpPaths;  // each DebugEngine's
    std::deque<ScriptedStart> starts;       // one per start; a start beyond the script succeeds
    HostOutcome resume{true, 0};
    bool jobCreatable = true;
    bool jobAssignable = true;
    std::optional<ExitCode> exitCode = 0;      // none: the exit code cannot be read
    bool fromShortcut = false;                 // what StartedFromShortcut says
    std::wstring productName = L"Velmora";     // what ProductName says
    bool hashing = true;                       // false: NewSha256 gives none
    DiskSeeks diskSeeks = DiskSeeks::Unknown;  // what DiskSeeksOf says of every folder
    unsigned processors = 4;                   // what ProcessorCount says
    MachineFacts machineFacts;                 // what MachineFactsFor says
    std::optional<std::wstring> desktop = L"C:\\Users\\Ana\\Desktop";
    std::optional<std::wstring> profile = L"C:\\Users\\Ana";
    std::map<std::wstring, std::wstring> shortPaths;  // paths and their 8.3 short forms
    std::optional<std::wstring> accountName = L"Ana";
    std::optional<std::wstring> computerName = L"SALON-PC";
    std::wstring windowsVersion = L"Windows 10.0, compilación 19045";
    std::optional<std::wstring> wineVersion;  // what WineVersion says: none, as on Windows
    LocalTime now{2026, 12, 16, 10, 42, 7};
    std::optional<int> utcOffset;  // what UtcOffsetMinutes says: none
    std::vector<std::wstring> shownInFolder;
    std::set<std::wstring> locksHeldElsewhere;  // named locks another process holds
    bool locksCreatable = true;
    std::map<std::wstring, std::wstring> announcedElsewhere;  // name: the program of the process announced under it
    std::deque<bool> windowsFound;  // one per window brought to the front; beyond the script one is found
    std::map<std::wstring, std::uint64_t> writeTimes;  // files' write times; 0 where none is given
    std::map<std::wstring, LocalTime> localTimes;      // what LocalWriteTime says of a file
    std::set<std::wstring> readOnlyFiles;              // KindOfPath: ReadOnlyFile
    std::set<std::wstring> folders;                    // KindOfPath: Folder
    std::set<std::wstring> links;                      // folders ListFolder says are links
    std::function<void()> beforeEachMove;              // called before each move of a file, if set
    std::set<std::wstring> unreadable;                 // there, but neither opened nor read
    std::map<std::wstring, int> heldReads;             // ReadFileTails refused before one succeeds
    std::wstring systemFolder = L"C:\\Windows\\System32";       // what SystemFolderFor says of a 64-bit machine
    std::wstring systemFolder32 = L"C:\\Windows\\SysWOW64";     // and of a 32-bit one
    std::wstring windowsFolder = L"C:\\Windows";
    std::uint32_t refusedWriteError = 5;               // the error of a refused WriteNewFile or ReplaceFileWith
    std::deque<std::uint32_t> replaceErrors;           // one per ReplaceFileWith, before any succeeds

    // --- what was done ---
    std::vector<std::wstring> calls;
    std::vector<MessageBoxCall> messageBoxes;  // ShowErrorMessage and AskErrorQuestion alike
    std::vector<MessageBoxCall> questions;     // AskErrorQuestion and AskErrorChoice
    std::vector<std::vector<std::wstring>> choiceButtons;  // each AskErrorChoice's (and OfThree's) buttons
    std::vector<MessageBoxCall> informations;  // ShowInformationMessage
    struct PermittedStart {
        std::wstring program;
        std::wstring arguments;
        std::wstring folder;
    };
    std::vector<PermittedStart> permittedStarts;  // RunWithPermission
    std::vector<std::wstring> openedWithSystem;
    bool systemOpens = true;  // false: no program is associated with the file's kind
    std::vector<std::wstring> openedInNotepad;
    std::vector<ProcessStartRequest> processStarts;
    int argumentReleases = 0;
    int filesOpened = 0;
    std::set<NativeHandle> openHandles;
    std::vector<NativeHandle> closedHandles;
    NativeHandle lastRunLog = nullptr;
    NativeHandle lastNullInput = nullptr;
    std::optional<std::uint32_t> jobLimitFlags;  // of the last job asked for
    NativeHandle standardInputHandle = reinterpret_cast<NativeHandle>(std::uintptr_t{0x51});

    // The fake's stand-in for a SHA-256 of `bytes` (64 hex digits, not SHA-256's own): what NewSha256 gives.
    [[nodiscard]] static std::string DigestOf(std::string_view bytes);

    // Calls whose record starts with `prefix`, in order.
    [[nodiscard]] std::vector<std::wstring> CallsStartingWith(const std::wstring& prefix) const;
    [[nodiscard]] std::size_t IndexOfCall(const std::wstring& prefix) const;  // calls.size() when absent
    void AddFile(const std::wstring& path, std::string bytes);

    bool AttachParentConsole() override;
    std::optional<std::wstring> ModuleFileName() override;
    std::wstring ProductName() override;
    ArgumentVector CommandLineArguments() override;
    bool PathExists(const std::wstring& path) override;
    bool IsSameFile(const std::wstring& first, const std::wstring& second) override;
    std::optional<std::wstring> IdentityOf(const std::wstring& path) override;
    std::optional<std::wstring> FindProgram(const std::wstring& name) override;
    std::optional<std::string> ReadReparsePoint(const std::wstring& path) override;
    bool SetCurrentFolder(const std::wstring& folder) override;
    void SetDllSearchDirectory(const std::wstring& directory) override;
    std::wstring ReadEnvironmentVariable(const std::wstring& name) override;
    void WriteEnvironmentVariable(const std::wstring& name, const std::optional<std::wstring>& value) override;
    std::unique_ptr<ByteStream> OpenFileForReading(const std::wstring& path) override;
    bool MoveFileReplacing(const std::wstring& from, const std::wstring& to) override;
    bool MoveFileIfFree(const std::wstring& from, const std::wstring& to) override;
    bool CopyFileReplacing(const std::wstring& from, const std::wstring& to) override;
    std::unique_ptr<Sha256Digest> NewSha256() override;
    std::optional<std::wstring> DesktopFolder() override;
    std::optional<std::wstring> UserProfileFolder() override;
    std::optional<std::wstring> ShortPathOf(const std::wstring& path) override;
    std::optional<std::wstring> AccountName() override;
    std::optional<std::wstring> ComputerName() override;
    std::wstring WindowsVersionText() override;
    std::optional<std::wstring> WineVersion() override { return wineVersion; }
    LocalTime LocalNow() override;
    std::optional<int> UtcOffsetMinutes() override { return utcOffset; }
    bool ShowInFolder(const std::wstring& path) override;
    DiskSeeks DiskSeeksOf(const std::wstring& folder) override;
    // Windows-1252's letters where Latin-1 has them: each byte its own character.
    std::wstring SystemCodePageText(std::string_view bytes) override;
    unsigned ProcessorCount() override;
    MachineFacts MachineFactsFor(const std::wstring& folder) override;
    // Recorded, then the work in turn on this thread, as a host that can make no thread does.
    void RunWorkers(unsigned count, const std::function<void(unsigned)>& work) override;
    std::optional<std::uint64_t> FileSize(const std::wstring& path) override;
    bool RemoveFile(const std::wstring& path) override;
    std::optional<FileStamp> StampOf(const std::wstring& path) override;
    std::optional<LocalTime> LocalWriteTime(const std::wstring& path) override;
    std::optional<FileTail> ReadFileTail(const std::wstring& path, std::size_t maxBytes) override;
    std::optional<std::string> ReadFileRange(const std::wstring& path, std::uint64_t offset, std::size_t count) override;
    std::optional<std::wstring> SystemFolderFor(std::uint16_t machine) override;
    std::optional<std::wstring> WindowsFolder() override;
    HostOutcome WriteNewFile(const std::wstring& path, std::string_view bytes) override;
    HostOutcome ReplaceFileWith(const std::wstring& from, const std::wstring& to) override;
    PathKind KindOfPath(const std::wstring& path) override;
    void Pause(std::uint32_t milliseconds) override;
    UniqueHostHandle CreateRunLog(const std::wstring& path) override;
    UniqueHostHandle CreateRunLogIfFree(const std::wstring& path) override;
    NativeHandle StandardInput() override;
    UniqueHostHandle OpenNullInput() override;
    bool IsInheritable(NativeHandle handle) override;
    void SetShutdownOrder(std::uint32_t level, std::uint32_t flags) override;
    ProcessStartResult StartProcess(const ProcessStartRequest& request) override;
    HostOutcome ResumeStartedProcess(NativeHandle thread) override;
    void EndProcess(NativeHandle process, ExitCode exitCode) override;
    UniqueHostHandle CreateJob(std::uint32_t limitFlags) override;
    bool AssignProcessToJob(NativeHandle job, NativeHandle process) override;
    void ClearJobLimits(NativeHandle job) override;
    std::optional<ExitCode> WaitForExitCode(NativeHandle process) override;
    DebuggedEnd DebugEngine(NativeHandle process, NativeHandle log, const std::wstring& dumpPath) override;
    void ShowErrorMessage(const std::wstring& text, const std::wstring& caption) override;
    BoxAnswer AskErrorQuestion(const std::wstring& text, const std::wstring& caption) override;
    BoxAnswer AskErrorChoiceOfThree(const std::wstring& text, const std::wstring& caption, const std::wstring& first,
                                    const std::wstring& second, const std::wstring& third) override;
    std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& folder) override;
    BoxAnswer AskErrorChoice(const std::wstring& text, const std::wstring& caption, const std::wstring& yes,
                             const std::wstring& no) override;
    void ShowInformationMessage(const std::wstring& text, const std::wstring& caption) override;
    PermittedRun RunWithPermission(const std::wstring& program, const std::wstring& arguments,
                                   const std::wstring& folder) override;
    bool StartedFromShortcut() override;
    bool OpenWithSystem(const std::wstring& path) override;
    bool OpenInNotepad(const std::wstring& path) override;
    void KeepCrashDialogFromChildren() override;
    std::optional<UniqueHostHandle> ClaimNamedLock(const std::wstring& name) override;
    void ReleaseNamedLock(NativeHandle lock) override;
    UniqueHostHandle AnnounceThisProcess(const std::wstring& name) override;
    UniqueHostHandle OpenAnnouncedProcess(const std::wstring& name, const std::wstring& programPath) override;
    bool BringProgramWindowToFront(const std::wstring& programPath) override;
    bool BringMarkedWindowToFront(const std::wstring& mark) override;

protected:
    void CloseHandle(NativeHandle handle) noexcept override;
    void ReleaseArguments(void* storage) noexcept override;

private:
    bool Move(const std::wstring& from, const std::wstring& to);  // a move, unrecorded
    bool Record(std::wstring call);                               // false: the script refuses it
    NativeHandle NewHandle(const std::wstring& what);
    bool NextWindowFound();  // the next of `windowsFound`, for either way of bringing a window up
    std::wstring NameOf(NativeHandle handle);
    std::uintptr_t nextHandle_ = 0x100;
    std::map<NativeHandle, std::wstring> handleNames_;
};

// Reads bytes from memory in small pieces, so block boundaries get exercised.
class MemoryByteStream final : public ByteStream {
public:
    explicit MemoryByteStream(std::string bytes, std::size_t pieceSize = 7)
        : bytes_(std::move(bytes)), pieceSize_(pieceSize) {}
    std::size_t Read(char* buffer, std::size_t capacity) override;

private:
    std::string bytes_;
    std::size_t pieceSize_;
    std::size_t position_ = 0;
};

}  // namespace velmora::testing
