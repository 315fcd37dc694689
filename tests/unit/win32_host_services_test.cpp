// The Win32 host held to the contracts of the calls it makes, where Wine lets a broken argument
// through and Windows does not. Built and run only as a Windows program (under Wine here).
#include "host/win32_host_services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "host/win32_host_internal.h"
#include "host/win32_startup_block.h"

namespace velmora {
namespace {

// A DLL laid beside the program under a system DLL's kind of name is never what a program of the
// game loads at run time: the system folder's own copy or nothing. The twin, the same DLL asked
// for by its full path, loads.
TEST(Win32HostServices, ADllBesideTheProgramIsNeverLoadedForASystemOne) {
    wchar_t program[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    ASSERT_GT(length, 0U);
    std::wstring folder(program, length);
    folder.resize(folder.find_last_of(L'\\'));
    const std::wstring probe = folder + L"\\..\\probes\\motor_sonido.dll";
    const std::wstring planted = folder + L"\\velmora_planted.dll";
    ASSERT_TRUE(::CopyFileW(probe.c_str(), planted.c_str(), FALSE)) << ::GetLastError();
    using Version = int (*)();
    EXPECT_EQ(LoadSystemFunction<Version>(L"velmora_planted.dll", "GameSoundVersion"), nullptr);
    EXPECT_EQ(::GetModuleHandleW(L"velmora_planted.dll"), nullptr);
    // A system DLL is found as before.
    EXPECT_NE(LoadSystemFunction<Version>(L"kernel32.dll", "GetTickCount"), nullptr);
    const HMODULE direct = ::LoadLibraryW(planted.c_str());
    ASSERT_NE(direct, nullptr);
    EXPECT_NE(::GetProcAddress(direct, "GameSoundVersion"), nullptr);
    ::FreeLibrary(direct);
    static_cast<void>(::DeleteFileW(planted.c_str()));
}

// Makes a recognisable handle value that names no open object. That is enough here because the
// tests using it only build a startup block and start no process.
HANDLE FakeHandle(std::uintptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

TEST(Win32StartupBlock, WithAHandleListTheBlockIsTheExtendedOneAndListsExactlyThoseHandles) {
    ProcessStartRequest request;
    request.creationFlags = kCreateNoWindow | kCreateSuspended;
    // Output and error share 0x44 below, yet the list names it once. The listed handles and the
    // standard handles are separate inputs to the block.
    request.inheritedHandles = {FakeHandle(0x44), FakeHandle(0x48)};
    request.standardHandles = StandardHandles{nullptr, FakeHandle(0x44), FakeHandle(0x44)};
    StartupBlock block(request);
    ASSERT_EQ(block.Error(), 0U);
    // The size tells Windows which structure it was given. The extended size and
    // EXTENDED_STARTUPINFO_PRESENT belong together: without the flag the attribute list is not
    // used.
    EXPECT_EQ(block.Info()->cb, sizeof(STARTUPINFOEXW));
    // The plain structure is the first member of the extended one, so the pointer handed to the
    // process start must be the address of the whole.
    EXPECT_EQ(static_cast<void*>(block.Info()), static_cast<const void*>(&block.Extended()));
    EXPECT_NE(block.Extended().lpAttributeList, nullptr);
    EXPECT_EQ(block.ListedHandles(), (std::vector<HANDLE>{FakeHandle(0x44), FakeHandle(0x48)}));
    // Windows reads the list by the size it was given; Wine passes standard handles whatever it says.
    EXPECT_EQ(block.ListedBytes(), 2 * sizeof(HANDLE));
    EXPECT_EQ(block.CreationFlags(), CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT);
    // A handle list only narrows inheritance, so inheriting must still be switched on for the
    // listed handles to pass.
    EXPECT_EQ(block.InheritHandles(), TRUE);
    // Windows ignores the three standard handle fields unless this flag is set.
    EXPECT_EQ(block.Info()->dwFlags & STARTF_USESTDHANDLES, static_cast<DWORD>(STARTF_USESTDHANDLES));
    EXPECT_EQ(block.Info()->hStdInput, nullptr);
    EXPECT_EQ(block.Info()->hStdOutput, FakeHandle(0x44));
    EXPECT_EQ(block.Info()->hStdError, FakeHandle(0x44));
}

TEST(Win32StartupBlock, WithoutAHandleListTheBlockIsThePlainOneAndInheritsNothing) {
    struct Case {
        const char* name;
        bool standardHandles;
    };
    for (const auto& c : {Case{"no log", false}, Case{"standard handles, nothing listed", true}}) {
        SCOPED_TRACE(c.name);
        ProcessStartRequest request;
        request.creationFlags = kCreateNoWindow;
        if (c.standardHandles) {
            // Present but empty standard handles differ from none: the flag for them is set, while
            // inheritance stays off because nothing is listed.
            request.standardHandles = StandardHandles{};
        }
        StartupBlock block(request);
        ASSERT_EQ(block.Error(), 0U);
        EXPECT_EQ(block.Info()->cb, sizeof(STARTUPINFOW));
        EXPECT_EQ(block.Extended().lpAttributeList, nullptr);
        EXPECT_TRUE(block.ListedHandles().empty());
        EXPECT_EQ(block.CreationFlags(), static_cast<DWORD>(CREATE_NO_WINDOW));
        EXPECT_EQ(block.InheritHandles(), FALSE);
        EXPECT_EQ((block.Info()->dwFlags & STARTF_USESTDHANDLES) != 0, c.standardHandles);
    }
}

// Each worker runs once, all at once: every one but the first on a thread of its own, and the call
// returns only when every one has returned.
TEST(Win32HostServices, WorkersRunAtOnceEachOnceAndAllHaveEndedWhenTheCallReturns) {
    Win32HostServices host;
    constexpr unsigned kWorkers = 4;
    std::atomic<unsigned> ran[kWorkers] = {};
    std::atomic<DWORD> threads[kWorkers] = {};
    std::atomic<unsigned> arrived{0};
    host.RunWorkers(kWorkers, [&](unsigned number) {
        ++ran[number];
        threads[number] = ::GetCurrentThreadId();
        // Each waits for the others a while: they can only all arrive if they run at once.
        ++arrived;
        for (int i = 0; i < 2000 && arrived.load() < kWorkers; ++i) {
            ::Sleep(1);
        }
        ::Sleep(20);
    });
    EXPECT_EQ(arrived.load(), kWorkers);
    for (unsigned i = 0; i < kWorkers; ++i) {
        EXPECT_EQ(ran[i].load(), 1U) << i;
        for (unsigned j = 0; j < i; ++j) {
            EXPECT_NE(threads[i].load(), threads[j].load()) << i << " and " << j;
        }
    }
    EXPECT_EQ(threads[0].load(), ::GetCurrentThreadId()) << "the first runs on the caller's thread";
    EXPECT_GE(host.ProcessorCount(), 1U);
    // Wine's volumes answer nothing; Windows' answer either way. Neither fails the call.
    const auto seeks = host.DiskSeeksOf(L"C:\\windows");
    EXPECT_TRUE(seeks == DiskSeeks::Unknown || seeks == DiskSeeks::Penalty || seeks == DiskSeeks::NoPenalty);
    EXPECT_EQ(host.DiskSeeksOf(L"Q:\\no\\existe"), DiskSeeks::Unknown);
}

// An engine's log written in the system's code page reads as the engine meant it.
TEST(Win32HostServices, TextInTheSystemsCodePageReadsAsItsCharacters) {
    Win32HostServices host;
    EXPECT_EQ(host.SystemCodePageText(""), L"");
    EXPECT_EQ(host.SystemCodePageText("motor: listo"), L"motor: listo");
    if (::GetACP() == 1252) {
        EXPECT_EQ(host.SystemCodePageText("caf\xE9 \x80"), L"caf\u00E9 \u20AC");
    }
}

TEST(Win32HostServices, OnlyARealHandleMarkedForInheritanceIsInheritable) {
    // Windows refuses a start whose handle list names a handle that is not inheritable.
    Win32HostServices host;
    // The last member is the inherit flag. The two events below are otherwise created alike, so
    // only this flag can explain a different answer.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE shared = ::CreateEventW(&inheritable, TRUE, FALSE, nullptr);
    HANDLE own = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(host.IsInheritable(shared));
    EXPECT_FALSE(host.IsInheritable(own));
    EXPECT_FALSE(host.IsInheritable(nullptr));
    // This value is not null, and as a number it equals the pseudo-handle of the current process,
    // so a null check alone would not exclude it.
    EXPECT_FALSE(host.IsInheritable(INVALID_HANDLE_VALUE));
    ::CloseHandle(shared);
    ::CloseHandle(own);
}

TEST(Win32HostServices, PutsThisProcessLastAmongApplicationsAtShutdownWithoutRetry) {
    // The shutdown order belongs to the whole process, so the values found here are put back at
    // the end for the tests that run after this one.
    DWORD savedLevel = 0;
    DWORD savedFlags = 0;
    ASSERT_TRUE(::GetProcessShutdownParameters(&savedLevel, &savedFlags));

    Win32HostServices host;
    host.SetShutdownOrder(kShutdownLevelLastApplication, kShutdownNoRetry);
    DWORD level = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetProcessShutdownParameters(&level, &flags));
    // Windows ends processes from the highest level down, and a program starts at 0x280, so 0x100
    // comes after ordinary applications. The number is written out so that a changed constant
    // shows here.
    EXPECT_EQ(level, 0x100U);
    EXPECT_EQ(flags, static_cast<DWORD>(SHUTDOWN_NORETRY));

    // The twin: the two arguments the other way round give another order, and the check sees it.
    static_cast<void>(::SetProcessShutdownParameters(kShutdownNoRetry, kShutdownLevelLastApplication));
    ASSERT_TRUE(::GetProcessShutdownParameters(&level, &flags));
    EXPECT_FALSE(level == 0x100U && flags == static_cast<DWORD>(SHUTDOWN_NORETRY));

    static_cast<void>(::SetProcessShutdownParameters(savedLevel, savedFlags));
}

// Gives each test a settings file of 14 bytes at settings_ and a free name at saved_. Nothing
// exists at saved_ until a test puts it there. The clean-up tries to delete both and ignores a
// name that has no file.
class Win32SettingsReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t folder[MAX_PATH] = {};
        ASSERT_NE(::GetTempPathW(MAX_PATH, folder), 0U);
        // The process id keeps simultaneous runs apart, and the tick count keeps a reused id from
        // meeting a file left earlier.
        const auto unique = std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount64());
        settings_ = std::wstring(folder) + L"velmora-olm-" + unique + L".ini";
        // The second name lies in the same folder, so moving between the two is a rename within
        // one volume.
        saved_ = settings_ + L".new";
        HANDLE file = ::CreateFileW(settings_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file, "fps_limit=30\r\n", 14, &written, nullptr));
        ::CloseHandle(file);
    }
    void TearDown() override {
        ::DeleteFileW(settings_.c_str());
        ::DeleteFileW(saved_.c_str());
    }

    // What the settings window's save does while the file is open elsewhere: the file goes
    // under another name and is opened there for writing.
    [[nodiscard]] bool SaveByRenameSucceeds() const {
        // Renaming needs delete access, which Windows grants only if every handle already open on
        // the file shares deletion.
        if (!::MoveFileExW(settings_.c_str(), saved_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            return false;
        }
        // Opening for writing succeeds only if the reader shared writing. This handle must share
        // reading in turn, because the reader's access is still in force.
        HANDLE writer =
            ::CreateFileW(saved_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
        if (writer == INVALID_HANDLE_VALUE) {
            return false;
        }
        ::CloseHandle(writer);
        return true;
    }

    std::wstring settings_;
    std::wstring saved_;
};

TEST_F(Win32SettingsReadTest, WhileTheHostReadsTheSettingsAnotherProgramCanRenameAndRewriteThem) {
    Win32HostServices host;
    // The reader lives until the test ends, so the file is still open while the save is tried.
    const auto reader = host.OpenFileForReading(settings_);
    ASSERT_NE(reader, nullptr);
    char first[4] = {};
    // Four of the 14 bytes are read, which leaves the reader in the middle of the file.
    ASSERT_EQ(reader->Read(first, sizeof(first)), sizeof(first));
    EXPECT_TRUE(SaveByRenameSucceeds());
}

TEST_F(Win32SettingsReadTest, TheTwinAReaderThatSharesOnlyReadingBlocksTheRename) {
    // Writing is shared and deletion is not, so the rename itself fails. This shows that the check
    // in the test above depends on the sharing mode.
    HANDLE reader = ::CreateFileW(settings_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(SaveByRenameSucceeds());
    ::CloseHandle(reader);
}

// Reads up to 4096 bytes in one call, enough for the short files here. A file that cannot be
// opened gives "(none)", which differs from the empty string of an empty file. Since only reading
// is shared, a file still open for writing counts as one that cannot be opened.
std::string ContentOf(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "(none)";
    }
    std::string content(4096, '\0');
    DWORD read = 0;
    static_cast<void>(::ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr));
    ::CloseHandle(file);
    // Drops the unused part of the buffer, which would otherwise follow the text as NULs.
    content.resize(read);
    return content;
}

TEST_F(Win32SettingsReadTest, ACopyOverALongerFileLeavesExactlyTheNewContent) {
    // A log viewer holding the previous log makes the rotation copy over it: no tail of the older,
    // longer run may follow the new content.
    HANDLE longer = ::CreateFileW(saved_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(longer, INVALID_HANDLE_VALUE);
    // The old file has 300 bytes and the new content 14, so a copy that did not shorten the file
    // would leave 286 letters behind it.
    const std::string older(300, 'x');
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(longer, older.data(), static_cast<DWORD>(older.size()), &written, nullptr));
    ::CloseHandle(longer);
    Win32HostServices host;
    ASSERT_TRUE(host.CopyFileReplacing(settings_, saved_));
    EXPECT_EQ(ContentOf(saved_), "fps_limit=30\r\n");
}

// The settings window finds the game's Velmora.exe by what that program announced: only while the
// announcement lives, and only as the program it was asked for.
TEST(Win32HostServices, AnAnnouncedProcessIsFoundAsItsOwnProgramWhileItsAnnouncementLives) {
    const std::wstring name = L"Local\\velmora-test-announced-" + std::to_wstring(::GetCurrentProcessId());
    Win32HostServices host;
    const auto program = host.ModuleFileName();
    ASSERT_TRUE(program.has_value());
    wchar_t system[MAX_PATH] = {};
    ASSERT_NE(::GetSystemDirectoryW(system, MAX_PATH), 0U);
    const std::wstring otherProgram = std::wstring(system) + L"\\kernel32.dll";
    std::wstring upper = *program;
    for (auto& c : upper) {
        c = static_cast<wchar_t>(::towupper(c));
    }

    EXPECT_FALSE(host.OpenAnnouncedProcess(name, *program)) << "nothing announced yet";
    auto announcement = host.AnnounceThisProcess(name);
    ASSERT_TRUE(announcement);
    const auto found = host.OpenAnnouncedProcess(name, upper);
    ASSERT_TRUE(found) << "the program, however its path is written";
    EXPECT_EQ(::GetProcessId(found.Get()), ::GetCurrentProcessId());
    EXPECT_EQ(::WaitForSingleObject(found.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "open for waiting on it";
    EXPECT_FALSE(host.OpenAnnouncedProcess(name, otherProgram)) << "another program's file";
    announcement.Reset();
    EXPECT_FALSE(host.OpenAnnouncedProcess(name, *program)) << "the announcement is gone";
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// What the settings window's save is made of: a new file written whole, then moved over the old.
TEST_F(Win32SettingsReadTest, ANewFileIsWrittenOnlyWhereNoneIsAndMovedOverTheOldOne) {
    Win32HostServices host;
    // The fixture has already made this file, so the write must be refused. The Windows error has
    // to come through unchanged for a caller to tell an existing file from other failures.
    const auto refused = host.WriteNewFile(settings_, "otro");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, static_cast<std::uint32_t>(ERROR_FILE_EXISTS));
    const auto tail = host.ReadFileTail(settings_, 1024);
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(tail->bytes, "fps_limit=30\r\n") << "the file there is left as it was";

    // The new content is complete under its own name before the old file is touched, so a failed
    // write leaves the settings as they were.
    ASSERT_TRUE(host.WriteNewFile(saved_, "fps_limit=60\r\n"));
    ASSERT_TRUE(host.ReplaceFileWith(saved_, settings_));
    EXPECT_EQ(host.ReadFileTail(settings_, 1024)->bytes, "fps_limit=60\r\n");
    // The source name must be gone: the file was moved, not copied.
    EXPECT_EQ(host.KindOfPath(saved_), PathKind::Missing);
    // The tail counts bytes from the end, line ending included: the last four of 14 are 6, 0, CR
    // and LF. The size reported with it is still that of the whole file.
    EXPECT_EQ(host.ReadFileTail(settings_, 4)->bytes, "60\r\n");
    EXPECT_EQ(host.ReadFileTail(settings_, 4)->size, 14U);
}

TEST_F(Win32SettingsReadTest, AReadOnlyFileIsToldApartAndAFolderIsNoFile) {
    Win32HostServices host;
    EXPECT_EQ(host.KindOfPath(settings_), PathKind::File);
    ASSERT_TRUE(::SetFileAttributesW(settings_.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(host.KindOfPath(settings_), PathKind::ReadOnlyFile);
    // The attribute is taken off again because Windows refuses to delete a read-only file, and the
    // fixture's clean-up would leave it behind.
    ASSERT_TRUE(::SetFileAttributesW(settings_.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(host.KindOfPath(saved_), PathKind::Missing);
    // The free name now becomes a folder. It is removed within the test, since the clean-up
    // deletes files only.
    ASSERT_TRUE(::CreateDirectoryW(saved_.c_str(), nullptr));
    EXPECT_EQ(host.KindOfPath(saved_), PathKind::Folder);
    // Windows keeps a write time for folders too, so the empty answer comes from the kind of path,
    // not from missing data.
    EXPECT_FALSE(host.StampOf(saved_).has_value());
    ::RemoveDirectoryW(saved_.c_str());
    const auto stamp = host.StampOf(settings_);
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->size, 14U);
    EXPECT_NE(stamp->writeTime, 0U);
}

// The engine writes its log through the handle the host made; a player's viewer, or the settings
// window, reads it meanwhile.
TEST_F(Win32SettingsReadTest, TheRunLogCanBeReadWhileTheGameWritesItAndTheWindowReadsALogHeldForWriting) {
    Win32HostServices host;
    {
        // The inner block ends the log object before the loop creates the same path again. A
        // handle still open for writing would make the case that shares nothing fail to open.
        const auto log = host.CreateRunLog(saved_);
        ASSERT_TRUE(log);
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(log.Get(), "olm_engine: iniciando\r\n", 23, &written, nullptr));
        // The viewer has to share writing, because the log's own handle already holds write
        // access. The log's handle must in turn share reading, or this open fails.
        HANDLE viewer = ::CreateFileW(saved_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(viewer, INVALID_HANDLE_VALUE);
        ::CloseHandle(viewer);
        const auto tail = host.ReadFileTail(saved_, 1024);
        ASSERT_TRUE(tail.has_value());
        EXPECT_EQ(tail->bytes, "olm_engine: iniciando\r\n");
    }
    struct Case {
        const char* name;
        // What the writer lets others do while its handle is open; zero keeps every other open for
        // reading or writing out.
        DWORD share;
        bool read;
    };
    for (const auto& c : {Case{"a writer that shares reading", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
                          Case{"the twin: a writer that shares nothing", 0, false}}) {
        SCOPED_TRACE(c.name);
        HANDLE writer = ::CreateFileW(saved_.c_str(), GENERIC_WRITE, c.share, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(writer, "escribiendo\r\n", 13, &written, nullptr));
        // The writer is still open here, so the result depends on its sharing mode and not on what
        // the file holds.
        const auto tail = host.ReadFileTail(saved_, 1024);
        EXPECT_EQ(tail.has_value(), c.read);
        if (tail) {
            EXPECT_EQ(tail->bytes, "escribiendo\r\n");
        }
        ::CloseHandle(writer);
    }
}

// A log's time as the player's clock showed it, not the universal one the file system keeps.
TEST_F(Win32SettingsReadTest, ALogsTimeIsThePlayersLocalTime) {
    const SYSTEMTIME universal{2026, 7, 3, 1, 12, 30, 45, 0};  // 1 July 2026, 12:30:45 UTC
    FILETIME stamp{};
    ASSERT_TRUE(::SystemTimeToFileTime(&universal, &stamp));
    HANDLE file =
        ::CreateFileW(settings_.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &stamp));
    ::CloseHandle(file);
    SYSTEMTIME local{};
    ASSERT_TRUE(::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local));

    Win32HostServices host;
    const auto shown = host.LocalWriteTime(settings_);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->hour, local.wHour);
    EXPECT_EQ(shown->day, local.wDay);
    EXPECT_EQ(shown->minute, 30U);
    EXPECT_EQ(shown->second, 45U);
    // Run with a time zone away from UTC (TZ under Wine), the local hour is not the universal one.
    wchar_t zone[64] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"VELMORA_TEST_UTC_OFFSET_HOURS", zone, 64);
    if (length > 0 && length < 64) {
        const int offset = _wtoi(zone);
        EXPECT_EQ(static_cast<int>(shown->hour), (12 + offset + 24) % 24) << "the time zone was not applied";
    }
}

// A folder's identity is the file system's, whatever path reaches it.
TEST(Win32HostServices, EveryPathToAFolderGivesItsIdentityAndAnotherFolderAnother) {
    wchar_t temporary[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH, temporary), 0U);
    const auto unique = std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount64());
    // The spaces and the length keep the name outside the 8.3 form, so a short name, where the
    // volume makes them, differs from it.
    const std::wstring folder = std::wstring(temporary) + L"Velmora Carpeta Larga " + unique;
    const std::wstring other = folder + L" otra";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(other.c_str(), nullptr));
    wchar_t shortName[MAX_PATH] = {};
    const DWORD shortLength = ::GetShortPathNameW(folder.c_str(), shortName, MAX_PATH);
    std::wstring upper = folder;
    for (auto& c : upper) {
        c = static_cast<wchar_t>(::towupper(c));
    }
    std::wstring slashes = folder;
    for (auto& c : slashes) {
        c = c == L'\\' ? L'/' : c;
    }

    Win32HostServices host;
    const auto identity = host.IdentityOf(folder);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(host.IdentityOf(upper), identity);
    EXPECT_EQ(host.IdentityOf(slashes), identity);
    EXPECT_EQ(host.IdentityOf(folder + L"\\"), identity);
    // Zero means the call failed, and MAX_PATH or more that the buffer was too small. In both
    // cases there is no usable path to compare.
    if (shortLength > 0 && shortLength < MAX_PATH) {
        EXPECT_EQ(host.IdentityOf(shortName), identity) << "short name";
    }
    // The other folder's path begins with the whole of the first one's, so comparing beginnings
    // would confuse them.
    EXPECT_NE(host.IdentityOf(other), identity);
    EXPECT_FALSE(host.IdentityOf(folder + L"\\no hay nada").has_value());
    ::RemoveDirectoryW(folder.c_str());
    ::RemoveDirectoryW(other.c_str());
}

// Passed to the thread by address while it lives in the test's loop, so each round must wait for
// the thread to end before leaving. The test owns both events and closes them.
struct LockHolder {
    const wchar_t* name;
    // Set once the thread has made its attempt at the mutex; the test makes no claim before that.
    HANDLE taken;
    HANDLE letGo;  // null: the holder ends at once, without releasing
};

// Takes the mutex on a thread of its own, because Windows ties ownership to the thread: the test's
// thread could simply take again a mutex it already owned. Closing the handle gives nothing back,
// as only a release or the end of the thread does.
DWORD WINAPI HoldLock(void* parameter) {
    const auto* holder = static_cast<const LockHolder*>(parameter);
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, holder->name);
    // The mutex is created without an owner, so this wait is what takes it. A zero wait is enough
    // because each round begins with it free or abandoned.
    static_cast<void>(::WaitForSingleObject(mutex, 0));
    ::SetEvent(holder->taken);
    if (holder->letGo != nullptr) {
        static_cast<void>(::WaitForSingleObject(holder->letGo, INFINITE));
    }
    ::CloseHandle(mutex);
    return 0;  // ends owning the mutex: it is abandoned
}

// A Velmora.exe that died holding the game's lock does not keep the player from playing.
TEST(Win32HostServices, ALockWhoseHolderEndedWithoutLettingGoIsFreeAndALiveHoldersIsNot) {
    const std::wstring name = L"Local\\velmora-test-lock-" + std::to_wstring(::GetCurrentProcessId());
    // Kept open here, so that the mutex outlives its holder and is found abandoned.
    HANDLE kept = ::CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(kept, nullptr);
    Win32HostServices host;
    for (const bool holderEnded : {true, false}) {
        SCOPED_TRACE(holderEnded ? "the holder ended" : "the twin: the holder lives");
        HANDLE letGo = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        LockHolder holder{name.c_str(), ::CreateEventW(nullptr, TRUE, FALSE, nullptr), holderEnded ? nullptr : letGo};
        HANDLE thread = ::CreateThread(nullptr, 0, &HoldLock, &holder, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(::WaitForSingleObject(holder.taken, 10000), WAIT_OBJECT_0);
        if (holderEnded) {
            // The event says only that the mutex was taken. It becomes abandoned when the thread
            // has ended, so the claim must wait for that too.
            ASSERT_EQ(::WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        }
        auto lock = host.ClaimNamedLock(name);
        EXPECT_EQ(lock.has_value(), holderEnded);
        if (lock) {
            // Without this the test's thread would own the mutex into the second round. The new
            // holder could not take it, and the claim would succeed against a holder that has
            // nothing.
            host.ReleaseNamedLock(lock->Get());
        }
        ::SetEvent(letGo);
        // The thread reads the holder structure and its events until it ends, so this wait comes
        // before they are closed and go out of scope.
        ASSERT_EQ(::WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        ::CloseHandle(thread);
        ::CloseHandle(holder.taken);
        ::CloseHandle(letGo);
    }
    ::CloseHandle(kept);
}

}  // namespace
}  // namespace velmora
