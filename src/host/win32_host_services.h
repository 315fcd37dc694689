/*
 * Puts the host interface onto Win32 calls, so its callers handle processes, files, locks and
 * boxes without including the Windows headers. The class declares no data of its own: what a call
 * makes goes back to the caller, and owning results are built with this host, whose protected
 * overrides free them. A game's start runs through several calls: a process made suspended by
 * StartProcess can join a job from CreateJob before ResumeStartedProcess lets it run, and
 * WaitForExitCode then blocks until it ends.
 */
#pragma once

#include "host/host_services.h"

namespace velmora {

// HostServices on the Windows API.
class Win32HostServices final : public HostServices {
public:
    bool AttachParentConsole() override;
    std::optional<std::wstring> ModuleFileName() override;
    std::wstring ProductName() override;
    // The views point into a heap vector whose ownership goes to the result along with them;
    // ReleaseArguments deletes that vector, so no view may be used afterwards.
    ArgumentVector CommandLineArguments() override;
    bool PathExists(const std::wstring& path) override;
    bool IsSameFile(const std::wstring& first, const std::wstring& second) override;
    std::optional<std::wstring> IdentityOf(const std::wstring& path) override;
    // Tries a MAX_PATH buffer first; when the path is longer, SearchPathW returns the size needed
    // and the search runs again.
    std::optional<std::wstring> FindProgram(const std::wstring& name) override;
    std::optional<std::string> ReadReparsePoint(const std::wstring& path) override;
    bool SetCurrentFolder(const std::wstring& folder) override;
    void SetDllSearchDirectory(const std::wstring& directory) override;
    // An unset variable and an empty one both read as empty text.
    std::wstring ReadEnvironmentVariable(const std::wstring& name) override;
    // No value removes the variable, while an empty string is passed on as a value.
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
    std::optional<std::wstring> WineVersion() override;
    LocalTime LocalNow() override;
    std::optional<int> UtcOffsetMinutes() override;
    bool ShowInFolder(const std::wstring& path) override;
    DiskSeeks DiskSeeksOf(const std::wstring& folder) override;
    std::wstring SystemCodePageText(std::string_view bytes) override;
    unsigned ProcessorCount() override;
    // Each fact is filled in only when its own query succeeds, so one failure leaves the others
    // intact. Scale is a percentage of 96 dpi: 144 gives 144 * 100 / 96 = 150.
    MachineFacts MachineFactsFor(const std::wstring& folder) override;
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
    // Gives an empty handle if the limits cannot be set, so a job without them is never returned.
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
    // Falls back to AskErrorQuestion when the buttons cannot be renamed; the box of three has no
    // such fallback and answers NotShown.
    BoxAnswer AskErrorChoice(const std::wstring& text, const std::wstring& caption, const std::wstring& yes,
                             const std::wstring& no) override;
    void ShowInformationMessage(const std::wstring& text, const std::wstring& caption) override;
    // Blocks until the program ends. Declined means the player refused the prompt; Ended with code
    // 0 can also mean that no process handle came back.
    PermittedRun RunWithPermission(const std::wstring& program, const std::wstring& arguments,
                                   const std::wstring& folder) override;
    bool StartedFromShortcut() override;
    bool OpenWithSystem(const std::wstring& path) override;
    bool OpenInNotepad(const std::wstring& path) override;
    void KeepCrashDialogFromChildren() override;
    // Does not wait. No value means another holder has the lock; an empty handle means the lock
    // could not be made or checked; a full one means this thread owns it. Windows ties a mutex to
    // its thread, so the same thread must call ReleaseNamedLock.
    std::optional<UniqueHostHandle> ClaimNamedLock(const std::wstring& name) override;
    void ReleaseNamedLock(NativeHandle lock) override;
    UniqueHostHandle AnnounceThisProcess(const std::wstring& name) override;
    // Opens the process before checking it, since the open handle keeps the id from being reused.
    // It must still be running and its image must have the same identity as programPath.
    UniqueHostHandle OpenAnnouncedProcess(const std::wstring& name, const std::wstring& programPath) override;
    bool BringProgramWindowToFront(const std::wstring& programPath) override;
    bool BringMarkedWindowToFront(const std::wstring& mark) override;

protected:
    void CloseHandle(NativeHandle handle) noexcept override;
    void ReleaseArguments(void* storage) noexcept override;
};

}  // namespace velmora
