/*
 * Plays the part of the host's system services in unit tests, answering from fields and containers
 * a test fills in instead of touching the machine, except where real file reading is switched on.
 * Methods that log append their line to calls before they decide the outcome, so refused and
 * failed attempts can be found there too. File operations share two stores: existingPaths says
 * whether a path is there, files holds its bytes, and a path may exist without bytes. Handles are
 * made-up numbers with remembered names, which keeps the log readable. Scripted queues such as
 * starts, replaceErrors and windowsFound give up one entry per call.
 */
#include "fake_host_services.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "host/file_byte_stream.h"

namespace velmora::testing {
namespace {

// Owns the strings that an ArgumentVector's views point into. It travels as a void pointer, so
// ReleaseArguments has to cast back to exactly this type for the strings to be destroyed.
struct ArgumentStorage {
    std::vector<std::wstring> arguments;
};

// Fallback text for a handle without a recorded name: NameOf then logs its number.
std::wstring HandleText(NativeHandle handle) {
    return std::to_wstring(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace

// Hands out at most pieceSize_ bytes at a time, so callers have to loop. With 10 bytes, a piece
// size of 4 and a capacity of 8, successive reads return 4, 4, 2 and then 0, which marks the end.
std::size_t MemoryByteStream::Read(char* buffer, std::size_t capacity) {
    // position_ advances by no more than what is left, so the unsigned subtraction does not wrap
    // as reading proceeds.
    const auto count = std::min({capacity, pieceSize_, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
}

std::vector<std::wstring> FakeHostServices::CallsStartingWith(const std::wstring& prefix) const {
    std::vector<std::wstring> found;
    for (const auto& call : calls) {
        // Searching backwards from index 0 can only match at the very start, which makes this a
        // prefix test. An empty prefix matches every call.
        if (call.rfind(prefix, 0) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

// Returns calls.size() when nothing matches, so an absent call compares as later than every
// recorded one. A test that checks order should first make sure the index is below calls.size().
std::size_t FakeHostServices::IndexOfCall(const std::wstring& prefix) const {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rfind(prefix, 0) == 0) {
            return i;
        }
    }
    return calls.size();
}

// Keeps both stores in step: without the entry in existingPaths, PathExists and Move would treat
// the file as missing although its bytes are held. Adding the same path again replaces the bytes.
void FakeHostServices::AddFile(const std::wstring& path, std::string bytes) {
    files[path] = std::move(bytes);
    existingPaths.insert(path);
}

// Turns a running counter into a handle value, so a number is not handed out twice. The value must
// not be dereferenced or passed to the real system.
NativeHandle FakeHostServices::NewHandle(const std::wstring& what) {
    auto* handle = reinterpret_cast<NativeHandle>(nextHandle_++);
    openHandles.insert(handle);
    // The name outlives the handle, since CloseHandle removes it only from openHandles; later log
    // lines can still name a closed handle.
    handleNames_[handle] = what;
    return handle;
}

std::wstring FakeHostServices::NameOf(NativeHandle handle) {
    // Tested before the map because a test sets standardInputHandle directly, so it need not have
    // a name from NewHandle.
    if (handle == standardInputHandle) {
        return L"stdin";
    }
    const auto found = handleNames_.find(handle);
    return found != handleNames_.end() ? found->second : HandleText(handle);
}

bool FakeHostServices::AttachParentConsole() {
    calls.emplace_back(L"AttachParentConsole");
    return parentConsole;
}

std::wstring FakeHostServices::ProductName() {
    return productName;
}

std::optional<std::wstring> FakeHostServices::ModuleFileName() {
    calls.emplace_back(L"ModuleFileName");
    return modulePath;
}

ArgumentVector FakeHostServices::CommandLineArguments() {
    calls.emplace_back(L"CommandLineArguments");
    // No configured arguments gives an empty ArgumentVector without storage, which differs from a
    // configured but empty list.
    if (!arguments) {
        return {};
    }
    auto storage = std::make_unique<ArgumentStorage>(ArgumentStorage{*arguments});
    // The views point into the storage's own copies, not into arguments, so a test can change
    // arguments later without upsetting them.
    std::vector<std::wstring_view> views(storage->arguments.begin(), storage->arguments.end());
    // From here the unique_ptr no longer frees the storage; ReleaseArguments holds the matching
    // delete.
    return ArgumentVector(*this, storage.release(), std::move(views));
}

bool FakeHostServices::PathExists(const std::wstring& path) {
    calls.push_back(L"PathExists " + path);
    return existingPaths.count(path) != 0;
}

// Both paths need an entry in fileIdentities. Two unlisted paths are not the same file, even when
// the same text is passed twice.
bool FakeHostServices::IsSameFile(const std::wstring& first, const std::wstring& second) {
    calls.push_back(L"IsSameFile " + first + L" " + second);
    const auto a = fileIdentities.find(first);
    const auto b = fileIdentities.find(second);
    return a != fileIdentities.end() && b != fileIdentities.end() && a->second == b->second;
}

std::optional<std::wstring> FakeHostServices::IdentityOf(const std::wstring& path) {
    calls.push_back(L"IdentityOf " + path);
    const auto found = fileIdentities.find(path);
    if (found == fileIdentities.end()) {
        return std::nullopt;
    }
    // Identity 7 becomes "1:7". Two listed paths get equal text exactly when IsSameFile would
    // answer true for them.
    return L"1:" + std::to_wstring(found->second);
}

std::optional<std::wstring> FakeHostServices::FindProgram(const std::wstring& name) {
    calls.push_back(L"FindProgram " + name);
    const auto found = programs.find(name);
    return found == programs.end() ? std::nullopt : std::optional<std::wstring>(found->second);
}

std::optional<std::string> FakeHostServices::ReadReparsePoint(const std::wstring& path) {
    calls.push_back(L"ReadReparsePoint " + path);
    const auto found = reparsePoints.find(path);
    return found == reparsePoints.end() ? std::nullopt : std::optional<std::string>(found->second);
}

bool FakeHostServices::SetCurrentFolder(const std::wstring& folder) {
    calls.push_back(L"SetCurrentFolder " + folder);
    return currentFolderSettable;
}

void FakeHostServices::SetDllSearchDirectory(const std::wstring& directory) {
    calls.push_back(L"SetDllSearchDirectory " + directory);
}

// An unset variable and one set to an empty value both come back as an empty string.
std::wstring FakeHostServices::ReadEnvironmentVariable(const std::wstring& name) {
    calls.push_back(L"ReadEnvironmentVariable " + name);
    const auto found = environment.find(name);
    return found == environment.end() ? std::wstring() : found->second;
}

// No value removes the variable, while an empty value stores an entry. ReadEnvironmentVariable
// cannot tell the two apart, but the log line and environment can.
void FakeHostServices::WriteEnvironmentVariable(const std::wstring& name, const std::optional<std::wstring>& value) {
    if (value) {
        calls.push_back(L"WriteEnvironmentVariable " + name + L"=" + *value);
        environment[name] = *value;
    } else {
        calls.push_back(L"WriteEnvironmentVariable " + name + L" removed");
        environment.erase(name);
    }
}

std::unique_ptr<ByteStream> FakeHostServices::OpenFileForReading(const std::wstring& path) {
    calls.push_back(L"OpenFileForReading " + path);
    // Bypasses the files map and reads from disk. In both branches filesOpened counts successful
    // opens only.
    if (readRealFiles) {
        auto stream = OpenFileByteStream(path);
        filesOpened += stream ? 1 : 0;
        return stream;
    }
    const auto found = files.find(path);
    if (found == files.end()) {
        return nullptr;
    }
    ++filesOpened;
    // The piece size splits larger files: given a big enough buffer, 10000 bytes arrive as 4096,
    // 4096 and 1808.
    return std::make_unique<MemoryByteStream>(found->second, 4096);
}

// Shared by both move methods and ReplaceFileWith, which do the logging; this one adds no line
// itself. A failed check leaves both stores untouched.
bool FakeHostServices::Move(const std::wstring& from, const std::wstring& to) {
    // Runs before the checks, so a hook can, for example, put a path into filesInUse and have this
    // very move fail.
    if (beforeEachMove) {
        beforeEachMove();
    }
    if (!filesMovable || existingPaths.count(from) == 0 || filesInUse.count(from) != 0 || filesInUse.count(to) != 0 ||
        filesHeldForReading.count(from) != 0 || filesHeldForReading.count(to) != 0 ||
        filesHeldSharingOnlyReading.count(from) != 0 || filesHeldSharingOnlyReading.count(to) != 0) {
        return false;
    }
    existingPaths.erase(from);
    existingPaths.insert(to);
    const auto found = files.find(from);
    if (found != files.end()) {
        files[to] = found->second;
        files.erase(from);
    } else {
        // The source exists without bytes, so the target's old bytes must go too; otherwise the
        // moved file would appear to have the content it replaced.
        files.erase(to);
    }
    return true;
}

// Logs the call, then reports whether it may go ahead. An entry in refused has to equal the whole
// line, for example "RemoveFile a.txt", not just its beginning.
bool FakeHostServices::Record(std::wstring call) {
    calls.push_back(std::move(call));
    // Reads the text back from calls because the parameter has been moved from.
    return refused.count(calls.back()) == 0;
}

bool FakeHostServices::MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
    // Record stands first so the attempt is logged either way; a refused one never reaches Move
    // and so does not run beforeEachMove.
    return Record(L"MoveFileReplacing " + from + L" " + to) && Move(from, to);
}

bool FakeHostServices::MoveFileIfFree(const std::wstring& from, const std::wstring& to) {
    // A taken target ends the call before Move, so the hook does not run then either.
    return Record(L"MoveFileIfFree " + from + L" " + to) && existingPaths.count(to) == 0 && Move(from, to);
}

// Unlike Move, this leaves the source in place, and a source in filesHeldSharingOnlyReading can
// still be copied because it is only read. The same hold on the target blocks the copy.
bool FakeHostServices::CopyFileReplacing(const std::wstring& from, const std::wstring& to) {
    if (!Record(L"CopyFileReplacing " + from + L" " + to) || !filesCopyable || existingPaths.count(from) == 0 ||
        filesInUse.count(from) != 0 || filesInUse.count(to) != 0 || filesHeldSharingOnlyReading.count(to) != 0) {
        return false;
    }
    const auto found = files.find(from);
    // Copied out before files[to] is written. A source that exists without bytes copies as an
    // empty file.
    const std::string content = found == files.end() ? std::string() : found->second;
    existingPaths.insert(to);
    // Imitates a copy that breaks off: the target now exists with the first half, 2 of 5 bytes for
    // instance, yet the result is false. Callers therefore can't take failure to mean the target
    // is unchanged.
    if (copiesStopHalfWay) {
        files[to] = content.substr(0, content.size() / 2);
        return false;
    }
    files[to] = content;
    return true;
}

namespace {

// FNV-1a, written out four times: a digest of the right shape, cheap and repeatable.
class FakeDigest final : public Sha256Digest {
public:
    // Only collects; hashing waits for Finish, so the result does not depend on how the bytes were
    // split between calls.
    void Add(const char* bytes, std::size_t count) override { seen_.append(bytes, count); }
    // Goes through the same function a test can call, so expected digests can be computed from the
    // plain bytes.
    std::string Finish() override { return FakeHostServices::DigestOf(seen_); }

private:
    std::string seen_;
};

}  // namespace

// Hashes to 64 bits and writes the 16 hex digits four times, giving 64 characters. Empty input
// yields the starting value's digits.
std::string FakeHostServices::DigestOf(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // The cast matters where char is signed: byte 0xE9 would otherwise widen to a negative
        // number and flip the upper bits of the hash too. The multiplication wraps at 64 bits,
        // which is well defined for unsigned types.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (int copy = 0; copy < 4; ++copy) {
        // Takes the highest four bits first. The counter has to be signed, because the loop ends
        // when it drops from 0 to -4.
        for (int shift = 60; shift >= 0; shift -= 4) {
            hex += kDigits[(hash >> shift) & 0xF];
        }
    }
    return hex;
}

std::optional<std::wstring> FakeHostServices::DesktopFolder() {
    return desktop;
}

std::optional<std::wstring> FakeHostServices::UserProfileFolder() {
    return profile;
}

std::optional<std::wstring> FakeHostServices::ShortPathOf(const std::wstring& path) {
    const auto found = shortPaths.find(path);
    return found == shortPaths.end() ? std::nullopt : std::optional<std::wstring>(found->second);
}

std::optional<std::wstring> FakeHostServices::AccountName() {
    return accountName;
}

std::optional<std::wstring> FakeHostServices::ComputerName() {
    return computerName;
}

std::wstring FakeHostServices::WindowsVersionText() {
    return windowsVersion;
}

LocalTime FakeHostServices::LocalNow() {
    return now;
}

bool FakeHostServices::ShowInFolder(const std::wstring& path) {
    calls.push_back(L"ShowInFolder " + path);
    shownInFolder.push_back(path);
    return true;
}

std::unique_ptr<Sha256Digest> FakeHostServices::NewSha256() {
    calls.emplace_back(L"NewSha256");
    // With hashing off the caller gets a null pointer, the case of a system that offers no digest.
    if (!hashing) {
        return nullptr;
    }
    return std::make_unique<FakeDigest>();
}

DiskSeeks FakeHostServices::DiskSeeksOf(const std::wstring& folder) {
    calls.push_back(L"DiskSeeksOf " + folder);
    return diskSeeks;
}

std::wstring FakeHostServices::SystemCodePageText(std::string_view bytes) {
    calls.emplace_back(L"SystemCodePageText");
    std::wstring text;
    for (const char byte : bytes) {
        // Each byte becomes the character of the same number, so 0xE9 turns into U+00E9 and the
        // length stays the same. Without the unsigned step a signed char would be sign-extended
        // into a different character.
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    }
    return text;
}

MachineFacts FakeHostServices::MachineFactsFor(const std::wstring& folder) {
    calls.push_back(L"MachineFactsFor " + folder);
    return machineFacts;
}

unsigned FakeHostServices::ProcessorCount() {
    calls.emplace_back(L"ProcessorCount");
    return processors;
}

void FakeHostServices::RunWorkers(unsigned count, const std::function<void(unsigned)>& work) {
    calls.push_back(L"RunWorkers " + std::to_wstring(count));
    // The base class does the actual running, so work really is executed. The log line comes first
    // and thus precedes anything work itself logs.
    HostServices::RunWorkers(count, work);
}

std::optional<std::uint64_t> FakeHostServices::FileSize(const std::wstring& path) {
    calls.push_back(L"FileSize " + path);
    if (existingPaths.count(path) == 0) {
        return std::nullopt;
    }
    const auto found = files.find(path);
    // A path that exists without bytes has size 0 here, whereas StampOf and ReadFileRange look in
    // files and return nothing for it.
    return found == files.end() ? 0 : found->second.size();
}

bool FakeHostServices::RemoveFile(const std::wstring& path) {
    if (!Record(L"RemoveFile " + path) || existingPaths.count(path) == 0 || filesInUse.count(path) != 0 ||
        filesHeldForReading.count(path) != 0 || filesHeldSharingOnlyReading.count(path) != 0) {
        return false;
    }
    existingPaths.erase(path);
    files.erase(path);
    return true;
}

// Builds a stamp from the write time, or 0 if none was set, the size, and a hash of the path as
// the file's identity. The identity belongs to the path, so rewriting the content keeps it and
// moving the file normally changes it.
std::optional<FileStamp> FakeHostServices::StampOf(const std::wstring& path) {
    calls.push_back(L"StampOf " + path);
    const auto found = files.find(path);
    if (found == files.end() || unreadable.count(path) != 0) {
        return std::nullopt;
    }
    const auto time = writeTimes.find(path);
    return FileStamp{time == writeTimes.end() ? 0 : time->second, found->second.size(),
                     std::hash<std::wstring>{}(path)};
}

std::optional<LocalTime> FakeHostServices::LocalWriteTime(const std::wstring& path) {
    const auto found = localTimes.find(path);
    // The time counts only while files holds the path, so a removed file loses it even though
    // localTimes still has the entry.
    if (found == localTimes.end() || files.count(path) == 0) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> FakeHostServices::ReadFileRange(const std::wstring& path, std::uint64_t offset,
                                                            std::size_t count) {
    calls.push_back(L"ReadFileRange " + path);
    const auto found = files.find(path);
    if (found == files.end() || unreadable.count(path) != 0) {
        return std::nullopt;
    }
    const auto& bytes = found->second;
    // An offset at or past the end gives an empty string, not a failure. The test must come before
    // substr, which throws for an offset beyond the size. Near the end the count is cut short: 10
    // bytes, offset 8 and count 5 return 2 bytes.
    return offset >= bytes.size() ? std::string() : bytes.substr(static_cast<std::size_t>(offset), count);
}

std::optional<std::wstring> FakeHostServices::SystemFolderFor(std::uint16_t machine) {
    calls.push_back(L"SystemFolderFor");
    // One machine value selects systemFolder32 and every other gets systemFolder. The log line
    // does not include the machine.
    return machine == 0x014C ? systemFolder32 : systemFolder;
}

std::optional<std::wstring> FakeHostServices::WindowsFolder() {
    calls.push_back(L"WindowsFolder");
    return windowsFolder;
}

std::optional<FileTail> FakeHostServices::ReadFileTail(const std::wstring& path, std::size_t maxBytes) {
    calls.push_back(L"ReadFileTail " + path);
    const auto found = files.find(path);
    if (found == files.end() || unreadable.count(path) != 0) {
        return std::nullopt;
    }
    // Counts down temporary failures: a value of 2 makes the next two reads of this path fail and
    // the third succeed. Reads that failed the check above do not use up the count.
    if (auto held = heldReads.find(path); held != heldReads.end() && held->second > 0) {
        --held->second;
        return std::nullopt;
    }
    const auto& bytes = found->second;
    // With 10 bytes and a limit of 4 the tail starts at 6. Comparing first keeps the unsigned
    // subtraction from wrapping for short files, which are returned whole. The full size goes
    // along, so a caller can tell that something was left out.
    const std::size_t start = bytes.size() > maxBytes ? bytes.size() - maxBytes : 0;
    return FileTail{bytes.substr(start), bytes.size()};
}

// Never overwrites: a taken path fails with its own error, and a refused call reports
// refusedWriteError before existence is even looked at.
HostOutcome FakeHostServices::WriteNewFile(const std::wstring& path, std::string_view bytes) {
    if (!Record(L"WriteNewFile " + path)) {
        return {false, refusedWriteError};
    }
    if (existingPaths.count(path) != 0) {
        return {false, 80};  // ERROR_FILE_EXISTS
    }
    AddFile(path, std::string(bytes));
    return {true, 0};
}

HostOutcome FakeHostServices::ReplaceFileWith(const std::wstring& from, const std::wstring& to) {
    if (!Record(L"ReplaceFileWith " + from + L" " + to)) {
        return {false, refusedWriteError};
    }
    // Each queued error serves one call and leaves the files alone. With two entries queued, two
    // attempts fail and the third reaches Move, which lets tests drive retry loops.
    if (!replaceErrors.empty()) {
        const auto error = replaceErrors.front();
        replaceErrors.pop_front();
        return {false, error};
    }
    if (!Move(from, to)) {
        // Every reason for Move to fail is reported as this one error, a missing source included.
        return {false, 32};  // ERROR_SHARING_VIOLATION
    }
    // The old target has been replaced, so its read-only mark must not stick to the new file.
    readOnlyFiles.erase(to);
    return {true, 0};
}

PathKind FakeHostServices::KindOfPath(const std::wstring& path) {
    calls.push_back(L"KindOfPath " + path);
    // Folders are tested first, so a path listed in folders counts as one even if existingPaths
    // lacks it. A read-only mark on a path that does not exist still gives Missing.
    if (folders.count(path) != 0) {
        return PathKind::Folder;
    }
    if (existingPaths.count(path) == 0) {
        return PathKind::Missing;
    }
    return readOnlyFiles.count(path) != 0 ? PathKind::ReadOnlyFile : PathKind::File;
}

// Does not sleep; tests read the requested waits from the log and run at full speed.
void FakeHostServices::Pause(std::uint32_t milliseconds) {
    calls.push_back(L"Pause " + std::to_wstring(milliseconds));
}

UniqueHostHandle FakeHostServices::CreateRunLogIfFree(const std::wstring& path) {
    calls.push_back(L"CreateRunLogIfFree " + path);
    if (!runLogCreatable || existingPaths.count(path) != 0) {
        return {};
    }
    AddFile(path, "");
    // Remembers the raw value for tests to compare with; ownership lies with the returned
    // UniqueHostHandle.
    lastRunLog = NewHandle(L"log");
    return UniqueHostHandle(*this, lastRunLog);
}

// Differs from CreateRunLogIfFree in accepting an existing path, whose content is emptied. Only a
// file in use or held sharing only reading stops it.
UniqueHostHandle FakeHostServices::CreateRunLog(const std::wstring& path) {
    calls.push_back(L"CreateRunLog " + path);
    if (!runLogCreatable || filesInUse.count(path) != 0 || filesHeldSharingOnlyReading.count(path) != 0) {
        return {};
    }
    AddFile(path, "");
    lastRunLog = NewHandle(L"log");
    return UniqueHostHandle(*this, lastRunLog);
}

UniqueHostHandle FakeHostServices::OpenNullInput() {
    calls.emplace_back(L"OpenNullInput");
    lastNullInput = NewHandle(L"nul");
    return UniqueHostHandle(*this, lastNullInput);
}

NativeHandle FakeHostServices::StandardInput() {
    calls.emplace_back(L"StandardInput");
    return standardInputHandle;
}

bool FakeHostServices::IsInheritable(NativeHandle handle) {
    calls.push_back(L"IsInheritable " + NameOf(handle));
    // A null handle is never inheritable; any other is unless listed in notInheritable.
    return handle != nullptr && notInheritable.count(handle) == 0;
}

void FakeHostServices::SetShutdownOrder(std::uint32_t level, std::uint32_t flags) {
    calls.push_back(L"SetShutdownOrder " + std::to_wstring(level) + L" " + std::to_wstring(flags));
}

// Keeps a copy of the whole request, then takes the next scripted outcome. On failure only the
// error is filled in beyond the defaults, and no handles are made.
ProcessStartResult FakeHostServices::StartProcess(const ProcessStartRequest& request) {
    calls.push_back(L"StartProcess " + request.commandLine);
    processStarts.push_back(request);
    ScriptedStart scripted;
    // With the queue empty, the default-constructed ScriptedStart decides the outcome.
    if (!starts.empty()) {
        scripted = starts.front();
        starts.pop_front();
    }
    ProcessStartResult result;
    if (!scripted.succeeds) {
        result.error = scripted.error;
        return result;
    }
    result.started = true;
    result.process = UniqueHostHandle(*this, NewHandle(L"process"));
    result.thread = UniqueHostHandle(*this, NewHandle(L"thread"));
    return result;
}

HostOutcome FakeHostServices::ResumeStartedProcess(NativeHandle thread) {
    calls.push_back(L"ResumeStartedProcess " + NameOf(thread));
    return resume;
}

void FakeHostServices::EndProcess(NativeHandle process, ExitCode code) {
    calls.push_back(L"EndProcess " + NameOf(process) + L" " + std::to_wstring(code));
}

UniqueHostHandle FakeHostServices::CreateJob(std::uint32_t limitFlags) {
    calls.push_back(L"CreateJob " + std::to_wstring(limitFlags));
    // Stored before the check, so the requested flags can be examined even when creating the job
    // fails.
    jobLimitFlags = limitFlags;
    if (!jobCreatable) {
        return {};
    }
    return UniqueHostHandle(*this, NewHandle(L"job"));
}

bool FakeHostServices::AssignProcessToJob(NativeHandle job, NativeHandle process) {
    calls.push_back(L"AssignProcessToJob " + NameOf(job) + L" " + NameOf(process));
    return jobAssignable;
}

void FakeHostServices::ClearJobLimits(NativeHandle job) {
    calls.push_back(L"ClearJobLimits " + NameOf(job));
}

DebuggedEnd FakeHostServices::DebugEngine(NativeHandle process, NativeHandle log, const std::wstring& dumpPath) {
    calls.push_back(L"DebugEngine " + NameOf(process) + L" " + NameOf(log));
    dumpPaths.push_back(dumpPath);
    auto end = debugged;
    // Overrides whatever exit code debugged holds, so this route and WaitForExitCode agree on the
    // same configured value.
    end.exitCode = exitCode;
    // Makes the dump visible to later file calls such as PathExists and FileSize.
    if (end.dumpWritten) {
        AddFile(dumpPath, "MDMP");
    }
    return end;
}

std::optional<ExitCode> FakeHostServices::WaitForExitCode(NativeHandle process) {
    calls.push_back(L"WaitForExitCode " + NameOf(process));
    return exitCode;
}

void FakeHostServices::ShowErrorMessage(const std::wstring& text, const std::wstring& caption) {
    calls.push_back(L"ShowErrorMessage " + caption);
    messageBoxes.push_back({text, caption});
}

BoxAnswer FakeHostServices::AskErrorQuestion(const std::wstring& text, const std::wstring& caption) {
    calls.push_back(L"AskErrorQuestion " + caption);
    // messageBoxes collects boxes of all kinds in the order shown, while questions holds just
    // those that expect an answer.
    messageBoxes.push_back({text, caption});
    questions.push_back({text, caption});
    return answer;
}

BoxAnswer FakeHostServices::AskErrorChoice(const std::wstring& text, const std::wstring& caption,
                                           const std::wstring& yes, const std::wstring& no) {
    calls.push_back(L"AskErrorChoice " + caption);
    messageBoxes.push_back({text, caption});
    questions.push_back({text, caption});
    // AskErrorQuestion adds nothing here, so indexes in choiceButtons and questions drift apart
    // once a test mixes the kinds.
    choiceButtons.push_back({yes, no});
    return answer;
}

BoxAnswer FakeHostServices::AskErrorChoiceOfThree(const std::wstring& text, const std::wstring& caption,
                                                  const std::wstring& first, const std::wstring& second,
                                                  const std::wstring& third) {
    calls.push_back(L"AskErrorChoiceOfThree " + caption);
    messageBoxes.push_back({text, caption});
    questions.push_back({text, caption});
    choiceButtons.push_back({first, second, third});
    return answer;
}

// Works out the direct children from full paths in existingPaths and folders. The folder itself
// must be listed in folders; having paths below it is not enough.
std::optional<std::vector<FolderEntry>> FakeHostServices::ListFolder(const std::wstring& folder) {
    calls.push_back(L"ListFolder " + folder);
    if (folders.count(folder) == 0) {
        return std::nullopt;
    }
    // What lies right inside: the paths that exist below it, and the folders a deeper path implies.
    const std::wstring prefix = folder + L"\\";
    // Keyed by name, which merges duplicates and returns the entries sorted.
    std::map<std::wstring, FolderEntry> entries;
    const auto add = [&](const std::wstring& path, bool isFolder) {
        // The prefix ends in a backslash, so listing C:\a does not pick up C:\ab. The length test
        // drops a path that is nothing but the prefix.
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) {
            return;
        }
        const auto rest = path.substr(prefix.size());
        const auto slash = rest.find(L'\\');
        FolderEntry entry;
        // For folder C:\a and path C:\a\b\c.txt the rest is b\c.txt, so the entry is a folder
        // named b. Without a backslash the find yields npos and substr takes the whole rest as the
        // name.
        entry.name = rest.substr(0, slash);
        entry.folder = isFolder || slash != std::wstring::npos;
        entry.link = entry.folder && links.count(prefix + entry.name) != 0;
        if (!entry.folder) {
            const auto found = files.find(path);
            entry.size = found == files.end() ? 0 : found->second.size();
        }
        // emplace keeps the first entry for a name, so several files below C:\a\b still give a
        // single b.
        entries.emplace(entry.name, entry);
    };
    for (const auto& path : existingPaths) {
        add(path, folders.count(path) != 0);
    }
    // A second pass is needed because a path in folders need not be in existingPaths; those
    // already entered are left as they are.
    for (const auto& path : folders) {
        add(path, true);
    }
    std::vector<FolderEntry> listed;
    for (auto& [name, entry] : entries) {
        listed.push_back(std::move(entry));
    }
    return listed;
}

void FakeHostServices::ShowInformationMessage(const std::wstring& text, const std::wstring& caption) {
    calls.push_back(L"ShowInformationMessage " + caption);
    messageBoxes.push_back({text, caption});
    informations.push_back({text, caption});
}

PermittedRun FakeHostServices::RunWithPermission(const std::wstring& program, const std::wstring& words,
                                                 const std::wstring& folder) {
    calls.push_back(L"RunWithPermission " + program);
    permittedStarts.push_back({program, words, folder});
    return permittedRun;
}

bool FakeHostServices::StartedFromShortcut() {
    calls.emplace_back(L"StartedFromShortcut");
    return fromShortcut;
}

// Has three outcomes callers must keep apart: no value means someone else holds the lock, an empty
// handle means the lock could not be created, and a real handle means it was claimed.
std::optional<UniqueHostHandle> FakeHostServices::ClaimNamedLock(const std::wstring& name) {
    calls.push_back(L"ClaimNamedLock " + name);
    if (locksHeldElsewhere.count(name) != 0) {
        return std::nullopt;
    }
    if (!locksCreatable) {
        return UniqueHostHandle();
    }
    return UniqueHostHandle(*this, NewHandle(L"lock"));
}

void FakeHostServices::ReleaseNamedLock(NativeHandle lock) {
    calls.push_back(L"ReleaseNamedLock " + NameOf(lock));
}

UniqueHostHandle FakeHostServices::AnnounceThisProcess(const std::wstring& name) {
    calls.push_back(L"AnnounceThisProcess " + name);
    return UniqueHostHandle(*this, NewHandle(L"announcement"));
}

UniqueHostHandle FakeHostServices::OpenAnnouncedProcess(const std::wstring& name, const std::wstring& programPath) {
    calls.push_back(L"OpenAnnouncedProcess " + name + L" " + programPath);
    const auto found = announcedElsewhere.find(name);
    // The name alone is not enough; the program path must match too, character for character and
    // with the same case.
    if (found == announcedElsewhere.end() || found->second != programPath) {
        return {};
    }
    return UniqueHostHandle(*this, NewHandle(L"announced"));
}

// Both window methods draw on this one queue, so scripted answers are used in the order of their
// calls. An empty queue means the window is found.
bool FakeHostServices::NextWindowFound() {
    if (windowsFound.empty()) {
        return true;
    }
    const bool found = windowsFound.front();
    windowsFound.pop_front();
    return found;
}

bool FakeHostServices::BringProgramWindowToFront(const std::wstring& programPath) {
    calls.push_back(L"BringProgramWindowToFront " + programPath);
    return NextWindowFound();
}

bool FakeHostServices::BringMarkedWindowToFront(const std::wstring& mark) {
    calls.push_back(L"BringMarkedWindowToFront " + mark);
    return NextWindowFound();
}

void FakeHostServices::KeepCrashDialogFromChildren() {
    calls.emplace_back(L"KeepCrashDialogFromChildren");
}

bool FakeHostServices::OpenInNotepad(const std::wstring& path) {
    calls.push_back(L"OpenInNotepad " + path);
    openedInNotepad.push_back(path);
    return true;
}

bool FakeHostServices::OpenWithSystem(const std::wstring& path) {
    calls.push_back(L"OpenWithSystem " + path);
    // A failed attempt appears in calls but not in openedWithSystem.
    if (!systemOpens) {
        return false;
    }
    openedWithSystem.push_back(path);
    return true;
}

// Does not check that the handle is open, so closing one twice leaves two entries in closedHandles
// for a test to notice. Being noexcept, it would end the process if the log could not grow.
void FakeHostServices::CloseHandle(NativeHandle handle) noexcept {
    calls.push_back(L"CloseHandle " + NameOf(handle));
    openHandles.erase(handle);
    closedHandles.push_back(handle);
}

void FakeHostServices::ReleaseArguments(void* storage) noexcept {
    calls.emplace_back(L"ReleaseArguments");
    ++argumentReleases;
    // Deleting through the void pointer would not run the destructor, hence the cast. A null
    // pointer is harmless to delete but still counts as a release.
    delete static_cast<ArgumentStorage*>(storage);
}

}  // namespace velmora::testing
