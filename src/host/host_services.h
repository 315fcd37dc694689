#pragma once

// The operating-system operations the program needs, as one interface, so the
// logic above it builds and runs in unit tests on any platform.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

using ExitCode = std::uint32_t;

// An operating-system handle as the host hands it out; null means "none".
using NativeHandle = void*;

// Process creation flags: a child without a console window (CREATE_NO_WINDOW),
// and one whose first thread waits for ResumeStartedProcess (CREATE_SUSPENDED).
inline constexpr std::uint32_t kCreateNoWindow = 0x08000000;
inline constexpr std::uint32_t kCreateSuspended = 0x00000004;
// This program is the debugger of the process it starts, and of that one only.
inline constexpr std::uint32_t kCreateDebugOnlyThisProcess = 0x00000002;

// Job limits: every process of the job ends when its last handle closes
// (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE); a process that asks for it with
// CREATE_BREAKAWAY_FROM_JOB may start its children outside the job
// (JOB_OBJECT_LIMIT_BREAKAWAY_OK).
inline constexpr std::uint32_t kJobKillOnClose = 0x00002000;
inline constexpr std::uint32_t kJobBreakawayOk = 0x00000800;

// SetProcessShutdownParameters: the lowest level an application may take, so that at
// shutdown or sign-out every ordinary program (0x280) is asked before this one is ended,
// and no "this program is not responding" retry for it (SHUTDOWN_NORETRY).
inline constexpr std::uint32_t kShutdownLevelLastApplication = 0x100;
inline constexpr std::uint32_t kShutdownNoRetry = 0x00000001;

// The longest command line CreateProcessW takes, without its terminating NUL,
// and the system error for one that is longer (ERROR_FILENAME_EXCED_RANGE).
inline constexpr std::size_t kMaxCommandLineLength = 32766;
inline constexpr std::uint32_t kErrorFilenameExceedsRange = 206;

class HostServices;

// Closes its handle through the host when it goes out of scope.
class UniqueHostHandle {
public:
    UniqueHostHandle() = default;
    UniqueHostHandle(HostServices& host, NativeHandle handle) noexcept;
    UniqueHostHandle(UniqueHostHandle&& other) noexcept;
    UniqueHostHandle& operator=(UniqueHostHandle&& other) noexcept;
    UniqueHostHandle(const UniqueHostHandle&) = delete;
    UniqueHostHandle& operator=(const UniqueHostHandle&) = delete;
    ~UniqueHostHandle();

    [[nodiscard]] NativeHandle Get() const noexcept { return handle_; }
    [[nodiscard]] explicit operator bool() const noexcept { return handle_ != nullptr; }
    void Reset() noexcept;

private:
    HostServices* host_ = nullptr;
    NativeHandle handle_ = nullptr;
};

// The program's arguments as the system split them. The storage belongs to the
// host and goes back to it exactly once: on Release() or, at the latest, here.
class ArgumentVector {
public:
    ArgumentVector() = default;
    ArgumentVector(HostServices& host, void* storage, std::vector<std::wstring_view> arguments) noexcept;
    ArgumentVector(ArgumentVector&& other) noexcept;
    ArgumentVector& operator=(ArgumentVector&& other) noexcept;
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;
    ~ArgumentVector();

    // Element 0 is the program itself. Empty after Release().
    [[nodiscard]] const std::vector<std::wstring_view>& Arguments() const noexcept { return arguments_; }
    void Release() noexcept;

private:
    HostServices* host_ = nullptr;
    void* storage_ = nullptr;
    std::vector<std::wstring_view> arguments_;
};

// Sequential bytes of an open file; closes the file when destroyed.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Fills up to `capacity` bytes; 0 means end of file or a read error.
    [[nodiscard]] virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
};

// The outcome of an operation that can fail with a system error.
struct HostOutcome {
    bool succeeded = false;
    std::uint32_t error = 0;  // the system error when it failed
    [[nodiscard]] explicit operator bool() const noexcept { return succeeded; }
};

struct StandardHandles {
    NativeHandle input = nullptr;
    NativeHandle output = nullptr;
    NativeHandle error = nullptr;
};

struct ProcessStartRequest {
    std::wstring commandLine;  // searched by the system rules for its first word
    // The only handles the child inherits (PROC_THREAD_ATTRIBUTE_HANDLE_LIST), each inheritable
    // and listed once; empty: it inherits none.
    std::vector<NativeHandle> inheritedHandles;
    std::uint32_t creationFlags = 0;
    std::wstring currentDirectory;
    std::optional<StandardHandles> standardHandles;  // none: the child gets no standard handles set
};

// What tells one version of a file from the next: when it was last written (in 100-nanosecond
// units, as the file system keeps it), its size and its identity on its volume.
struct FileStamp {
    std::uint64_t writeTime = 0;
    std::uint64_t size = 0;
    std::uint64_t fileId = 0;
    [[nodiscard]] bool operator==(const FileStamp&) const = default;
};

// A moment in the player's own time zone, to the second.
struct LocalTime {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The end of a file and how big the whole of it is.
struct FileTail {
    std::string bytes;
    std::uint64_t size = 0;
};

// One entry of a folder: a file with its size, or a folder. A link (a junction or a symbolic
// link) is said as one, so that nobody who walks a folder is led outside it.
struct FolderEntry {
    std::wstring name;
    bool folder = false;
    bool link = false;
    std::uint64_t size = 0;
};

// A folder of the game's, as it was listed.
struct ListedFolder {
    std::wstring folder;  // relative to the game's, "" for the game's own
    std::vector<FolderEntry> entries;
};

// What lies at a path, as far as writing it goes.
enum class PathKind { Missing, File, ReadOnlyFile, Folder, Unknown };

// A SHA-256 being computed: bytes added in order, then the digest.
class Sha256Digest {
public:
    virtual ~Sha256Digest() = default;
    virtual void Add(const char* bytes, std::size_t count) = 0;
    // 64 lower-case hexadecimal digits; empty when the system failed.
    [[nodiscard]] virtual std::string Finish() = 0;
};

// Whether reading two places of a disk at once costs it a seek between them: a spinning disk's
// head goes back and forth, an SSD's does not. Unknown where the system does not say (a network
// share, a RAM disk, an older driver).
enum class DiskSeeks { Unknown, Penalty, NoPenalty };

// What the player answered in a Yes/No box.
// A box's answer: its first button (Yes), its second (No), the third of a box with three, or
// none when it could not be shown.
enum class BoxAnswer { Yes, No, Third, NotShown };

// What the debugger of an engine saw (crash dumps on): how it ended, and where it crashed.
struct DebuggedEnd {
    std::optional<ExitCode> exitCode;  // none when it could not be read
    std::optional<ExitCode> crash;     // the exception the engine did not handle, if any
    std::wstring faultModule;          // the file name of the module that holds the fault; empty for none
    std::uint64_t faultOffset = 0;     // from that module's base; the address itself without one
    bool dumpWritten = false;
};

// What support asks of the player's machine, for a report; each part missing where the system
// would not say.
struct MachineFacts {
    std::optional<std::uint64_t> memoryTotal;      // bytes
    std::optional<std::uint64_t> memoryAvailable;  // bytes
    std::optional<std::uint64_t> diskFree;         // on the drive of the folder asked about
    std::optional<std::pair<unsigned, unsigned>> screen;  // the main screen, in pixels
    std::optional<unsigned> scale;                         // its scale, in percent
    std::vector<std::wstring> adapters;  // the graphics cards, as Windows names them, with their drivers' versions
};

// How a program run with Windows' permission prompt ended: with its exit code, the player saying
// no to the prompt, or not started at all.
struct PermittedRun {
    enum class Kind { Ended, Declined, Unstarted };
    Kind kind = Kind::Unstarted;
    ExitCode code = 0;  // when it ended
};

struct ProcessStartResult {
    bool started = false;
    UniqueHostHandle process;
    UniqueHostHandle thread;
    std::uint32_t error = 0;  // the system error of a failed start
};

class HostServices {
public:
    virtual ~HostServices() = default;

    // AttachConsole(ATTACH_PARENT_PROCESS); on success this program's C runtime writes its
    // standard output and error to that console.
    [[nodiscard]] virtual bool AttachParentConsole() = 0;
    // Full path of the running executable; none when the system cannot tell.
    [[nodiscard]] virtual std::optional<std::wstring> ModuleFileName() = 0;
    // The name of the game this program was built for, as its version information gives it
    // ("Velmora" for Velmora's own; a studio's release carries its game's): the first word of every
    // box's caption and of the settings windows' titles.
    [[nodiscard]] virtual std::wstring ProductName() = 0;
    // GetCommandLineW split by CommandLineToArgvW; empty when the split fails.
    [[nodiscard]] virtual ArgumentVector CommandLineArguments() = 0;
    // GetFileAttributesW: anything but INVALID_FILE_ATTRIBUTES is present, folders too.
    [[nodiscard]] virtual bool PathExists(const std::wstring& path) = 0;
    // Whether two paths name one file, by its identity rather than the text: another letter
    // case, a short name or a hard link of the same file is the same file. False when either
    // cannot be asked.
    [[nodiscard]] virtual bool IsSameFile(const std::wstring& first, const std::wstring& second) = 0;
    // What the file system calls a file or folder, whatever path reaches it (another letter case,
    // a short name, a link or junction to it): its volume's serial number and its identifier there,
    // as text. None when it cannot be opened.
    [[nodiscard]] virtual std::optional<std::wstring> IdentityOf(const std::wstring& path) = 0;
    // The file a process start would run for a bare program name (".exe" appended), searched
    // as CreateProcessW searches (SearchPathW); none when there is no such file.
    [[nodiscard]] virtual std::optional<std::wstring> FindProgram(const std::wstring& name) = 0;
    // The reparse data of a file that is a reparse point, whole, as FSCTL_GET_REPARSE_POINT
    // gives it (REPARSE_DATA_BUFFER: tag, data length, reserved, data); none for any other file.
    [[nodiscard]] virtual std::optional<std::string> ReadReparsePoint(const std::wstring& path) = 0;
    // This process's current folder, which the bare-name program search also looks in.
    [[nodiscard]] virtual bool SetCurrentFolder(const std::wstring& folder) = 0;
    virtual void SetDllSearchDirectory(const std::wstring& directory) = 0;
    // The value, or empty when unset.
    [[nodiscard]] virtual std::wstring ReadEnvironmentVariable(const std::wstring& name) = 0;
    // No value removes the variable.
    virtual void WriteEnvironmentVariable(const std::wstring& name, const std::optional<std::wstring>& value) = 0;
    // Opens a file for reading its bytes; null when it cannot be opened.
    [[nodiscard]] virtual std::unique_ptr<ByteStream> OpenFileForReading(const std::wstring& path) = 0;
    // Renames the file `from` (never a folder) to `to`, replacing a file there (MoveFileExW
    // with MOVEFILE_REPLACE_EXISTING). False when nothing was moved.
    [[nodiscard]] virtual bool MoveFileReplacing(const std::wstring& from, const std::wstring& to) = 0;
    // Renames the file `from` to `to` only where no file has that name (MoveFileExW without
    // MOVEFILE_REPLACE_EXISTING). False when nothing was moved.
    [[nodiscard]] virtual bool MoveFileIfFree(const std::wstring& from, const std::wstring& to) = 0;
    // Copies the file `from` over `to`, reading `from` only if nobody is writing it (a file another
    // program holds open for reading is copied; one still being written is not). False when `to`
    // was not written.
    [[nodiscard]] virtual bool CopyFileReplacing(const std::wstring& from, const std::wstring& to) = 0;
    // The player's desktop and profile folders, as the shell names them; none when it cannot tell.
    [[nodiscard]] virtual std::optional<std::wstring> DesktopFolder() = 0;
    [[nodiscard]] virtual std::optional<std::wstring> UserProfileFolder() = 0;
    // The 8.3 short form of an existing path, as the file system gives it; none where it has none.
    [[nodiscard]] virtual std::optional<std::wstring> ShortPathOf(const std::wstring& path) = 0;
    // The player's account name and the computer's name; none when the system does not say.
    [[nodiscard]] virtual std::optional<std::wstring> AccountName() = 0;
    [[nodiscard]] virtual std::optional<std::wstring> ComputerName() = 0;
    // Windows' version and build as the system itself reports it (compatibility shims that make
    // programs see an older Windows left aside): "Windows 10.0, compilación 19045".
    [[nodiscard]] virtual std::wstring WindowsVersionText() = 0;
    // Wine's version where this runs under Wine (or Proton, which is Wine): "8.0"; none on Windows.
    [[nodiscard]] virtual std::optional<std::wstring> WineVersion() = 0;
    // The time now, in the player's time zone.
    [[nodiscard]] virtual LocalTime LocalNow() = 0;
    // How far the local time is from UTC now, in minutes (60 for UTC+01:00); none where unknown.
    [[nodiscard]] virtual std::optional<int> UtcOffsetMinutes() = 0;
    // Opens the folder of `path` in Explorer with the file selected. False when it could not.
    [[nodiscard]] virtual bool ShowInFolder(const std::wstring& path) = 0;
    // A SHA-256 of the system's own (Windows' cryptography API); none where it cannot give one.
    // Safe to use from another thread than the window's.
    [[nodiscard]] virtual std::unique_ptr<Sha256Digest> NewSha256() = 0;
    // Whether the disk that holds `folder` has a seek penalty, as its driver says
    // (IOCTL_STORAGE_QUERY_PROPERTY, StorageDeviceSeekPenaltyProperty).
    [[nodiscard]] virtual DiskSeeks DiskSeeksOf(const std::wstring& folder) = 0;
    // The processors this program may run on; at least one.
    [[nodiscard]] virtual unsigned ProcessorCount() = 0;
    // The memory, the free space on `folder`'s drive, the main screen and the graphics cards.
    [[nodiscard]] virtual MachineFacts MachineFactsFor(const std::wstring& folder) = 0;
    // Runs work(0) … work(count - 1) at once, each on a thread of its own but the first, which
    // runs on the caller's; returns when every one has returned. Where a thread cannot be made,
    // its work runs after the caller's on the caller's thread. Here: one after the other.
    virtual void RunWorkers(unsigned count, const std::function<void(unsigned)>& work);
    // Bytes a program wrote in the system's ANSI code page (CP_ACP, what a program's C runtime
    // writes by default) as text; a byte no character has becomes U+FFFD.
    [[nodiscard]] virtual std::wstring SystemCodePageText(std::string_view bytes) = 0;
    // The size of a file; none for a folder or a file that is not there.
    [[nodiscard]] virtual std::optional<std::uint64_t> FileSize(const std::wstring& path) = 0;
    // The entries of a folder, without "." and "..", in no particular order; none when it cannot
    // be listed (not there, not a folder, no access).
    [[nodiscard]] virtual std::optional<std::vector<FolderEntry>> ListFolder(const std::wstring& folder) = 0;
    // Deletes a file (never a folder). False when nothing was deleted.
    [[nodiscard]] virtual bool RemoveFile(const std::wstring& path) = 0;
    // A file's stamp; none for a folder or a file that cannot be asked.
    [[nodiscard]] virtual std::optional<FileStamp> StampOf(const std::wstring& path) = 0;
    // When a file was last written, in the player's time zone; none when it cannot be asked.
    [[nodiscard]] virtual std::optional<LocalTime> LocalWriteTime(const std::wstring& path) = 0;
    // Up to the last `maxBytes` of a file, read without keeping anybody else from it; none when
    // the file cannot be opened.
    [[nodiscard]] virtual std::optional<FileTail> ReadFileTail(const std::wstring& path, std::size_t maxBytes) = 0;
    // Up to `count` bytes of the file at `offset`: fewer at its end, none past it; nothing when it
    // cannot be opened or read. The file is opened sharing everything, and read as data only.
    [[nodiscard]] virtual std::optional<std::string> ReadFileRange(const std::wstring& path, std::uint64_t offset,
                                                                   std::size_t count) = 0;
    // Windows' system folder for programs of `machine` (a PE machine number): System32, or
    // SysWOW64 for a 32-bit one on 64-bit Windows; and Windows' own folder.
    [[nodiscard]] virtual std::optional<std::wstring> SystemFolderFor(std::uint16_t machine) = 0;
    [[nodiscard]] virtual std::optional<std::wstring> WindowsFolder() = 0;
    // A new file with these bytes, on the disk when this returns; never over an existing one
    // (ERROR_FILE_EXISTS then). A failure leaves no file behind.
    [[nodiscard]] virtual HostOutcome WriteNewFile(const std::wstring& path, std::string_view bytes) = 0;
    // MoveFileReplacing, with the system error when nothing was moved.
    [[nodiscard]] virtual HostOutcome ReplaceFileWith(const std::wstring& from, const std::wstring& to) = 0;
    [[nodiscard]] virtual PathKind KindOfPath(const std::wstring& path) = 0;
    // Lets this thread sleep a while, for a file another program holds a moment.
    virtual void Pause(std::uint32_t milliseconds) = 0;
    // The run log: recreated, writable, shared for reading, inheritable; null on failure.
    [[nodiscard]] virtual UniqueHostHandle CreateRunLog(const std::wstring& path) = 0;
    // The same, only where no file has that name yet (CREATE_NEW); null when one has.
    [[nodiscard]] virtual UniqueHostHandle CreateRunLogIfFree(const std::wstring& path) = 0;
    [[nodiscard]] virtual NativeHandle StandardInput() = 0;
    // The NUL device, open for reading and inheritable: an input that always ends at once.
    // Null when it cannot be opened.
    [[nodiscard]] virtual UniqueHostHandle OpenNullInput() = 0;
    // Whether a handle is a real one (not null, not invalid) that a child process can inherit.
    [[nodiscard]] virtual bool IsInheritable(NativeHandle handle) = 0;
    // SetProcessShutdownParameters: where this process stands in the order of shutdown; result ignored.
    virtual void SetShutdownOrder(std::uint32_t level, std::uint32_t flags) = 0;
    [[nodiscard]] virtual ProcessStartResult StartProcess(const ProcessStartRequest& request) = 0;
    // Lets a process started with kCreateSuspended run.
    [[nodiscard]] virtual HostOutcome ResumeStartedProcess(NativeHandle thread) = 0;
    virtual void EndProcess(NativeHandle process, ExitCode exitCode) = 0;
    // A job with these limits (kJob...), not inheritable; null when the system cannot make one.
    [[nodiscard]] virtual UniqueHostHandle CreateJob(std::uint32_t limitFlags) = 0;
    // Processes the given one starts later belong to the job too.
    [[nodiscard]] virtual bool AssignProcessToJob(NativeHandle job, NativeHandle process) = 0;
    // From here on the job's processes outlive its last handle.
    virtual void ClearJobLimits(NativeHandle job) = 0;
    // Waits without a time limit, then reads the exit code; none when either fails.
    [[nodiscard]] virtual std::optional<ExitCode> WaitForExitCode(NativeHandle process) = 0;
    // Is the debugger of `process`, started with kCreateDebugOnlyThisProcess by this thread, until it
    // ends: an exception it handles passes on to it at once, the loader's breakpoint is passed
    // over; on one it does not handle, a minidump (threads, stacks, the exception, the modules) goes
    // to `dumpPath`, whose folder is made where missing, and it then ends as it would have. Text it
    // sends to OutputDebugString goes to `log` (the handle it writes its output to) on lines of their
    // own. Never leaves it stopped.
    [[nodiscard]] virtual DebuggedEnd DebugEngine(NativeHandle process, NativeHandle log,
                                                  const std::wstring& dumpPath) = 0;
    // A named mutex, taken: this process holds it until ReleaseNamedLock or its end. A mutex
    // abandoned by a process that ended counts as free. Another process holding it: none. A name
    // the system cannot make: a null handle, as though taken.
    [[nodiscard]] virtual std::optional<UniqueHostHandle> ClaimNamedLock(const std::wstring& name) = 0;
    virtual void ReleaseNamedLock(NativeHandle lock) = 0;
    // Tells this session's programs which process this is, under `name`, for as long as the
    // handle lives (a named piece of shared memory holding its id); null when none can be made.
    [[nodiscard]] virtual UniqueHostHandle AnnounceThisProcess(const std::wstring& name) = 0;
    // The process announced under `name`, open for waiting on it and reading its exit code, when
    // it still runs and was started from `programPath`'s file (by its identity, however the path
    // is written); null otherwise.
    [[nodiscard]] virtual UniqueHostHandle OpenAnnouncedProcess(const std::wstring& name,
                                                                const std::wstring& programPath) = 0;
    // Brings to the front the visible window of a running process started from `programPath`,
    // handing it the foreground this program was given; false when there is none.
    [[nodiscard]] virtual bool BringProgramWindowToFront(const std::wstring& programPath) = 0;
    // The same for a visible window that carries the property `mark` (SetPropW), whichever
    // program shows it.
    [[nodiscard]] virtual bool BringMarkedWindowToFront(const std::wstring& mark) = 0;
    // A modal error box with no owner window, brought to the front.
    virtual void ShowErrorMessage(const std::wstring& text, const std::wstring& caption) = 0;
    // The same box with "Sí" (the default) and "No".
    [[nodiscard]] virtual BoxAnswer AskErrorQuestion(const std::wstring& text, const std::wstring& caption) = 0;
    // The same question with buttons of its own words ("Crear informe", "Cerrar") for yes and no;
    // Esc and the box's close button answer no.
    [[nodiscard]] virtual BoxAnswer AskErrorChoice(const std::wstring& text, const std::wstring& caption,
                                                   const std::wstring& yes, const std::wstring& no) = 0;
    // An error box with three buttons of its own words; Esc and the box's close button answer
    // the third.
    [[nodiscard]] virtual BoxAnswer AskErrorChoiceOfThree(const std::wstring& text, const std::wstring& caption,
                                                          const std::wstring& first, const std::wstring& second,
                                                          const std::wstring& third) = 0;
    // A box that tells, with the information icon: what went well.
    virtual void ShowInformationMessage(const std::wstring& text, const std::wstring& caption) = 0;
    // Runs `program` with `arguments` in `folder` with Windows' permission prompt (it installs for
    // the whole machine), and waits for it to end.
    [[nodiscard]] virtual PermittedRun RunWithPermission(const std::wstring& program, const std::wstring& arguments,
                                                         const std::wstring& folder) = 0;
    // Processes started from here on show no crash dialog of Windows' own (SEM_NOGPFAULTERRORBOX,
    // added to the error mode they inherit); result ignored.
    virtual void KeepCrashDialogFromChildren() = 0;
    // Whether Windows' shell started this program from a shortcut (STARTF_TITLEISLINKNAME in
    // its own start-up information): a player's double-click, not a script or a console.
    [[nodiscard]] virtual bool StartedFromShortcut() = 0;
    // Opens a file with the program the player chose for its kind (ShellExecuteW "open"); false
    // when none opened it (no program for its kind, as on a fresh system, or the shell failed).
    [[nodiscard]] virtual bool OpenWithSystem(const std::wstring& path) = 0;
    // Opens a text file in Notepad, which every Windows has, from the system's own folder.
    [[nodiscard]] virtual bool OpenInNotepad(const std::wstring& path) = 0;

protected:
    friend class UniqueHostHandle;
    friend class ArgumentVector;
    virtual void CloseHandle(NativeHandle handle) noexcept = 0;
    virtual void ReleaseArguments(void* storage) noexcept = 0;
};

// The name of one folder's lock (FolderLockName) from what the file system calls the folder. A
// drive's root given as "Y:" is its root "Y:\\", never the caller's current folder on that drive:
// every start of a game at a drive's root takes the one lock.
[[nodiscard]] std::wstring LockNameOfFolder(HostServices& host, std::wstring_view prefix, std::wstring_view folder);

}  // namespace velmora
