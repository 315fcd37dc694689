// The Win32 host's files: reading, moving, copying and writing them, what the file system says of
// them, and the run log the engine writes.
#include "host/win32_host_services.h"

// First: it brings <windows.h> in as this file wants it (lean, without min and max), and the
// helpers the Win32 host's files share.
#include "host/win32_host_internal.h"

#include <winioctl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/decimal_text.h"

namespace velmora {
namespace {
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

// The volume and the index of a file on it: the same for every name of the file.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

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

namespace {

// Windows' cryptography API (bcrypt.dll), loaded when a file is first hashed: a start of the game
// never loads it.
struct BcryptFunctions {
    using Open = LONG(WINAPI*)(void**, LPCWSTR, LPCWSTR, ULONG);
    using Property = LONG(WINAPI*)(void*, LPCWSTR, PUCHAR, ULONG, ULONG*, ULONG);
    using Create = LONG(WINAPI*)(void*, void**, PUCHAR, ULONG, PUCHAR, ULONG, ULONG);
    using Data = LONG(WINAPI*)(void*, PUCHAR, ULONG, ULONG);
    using Finish = LONG(WINAPI*)(void*, PUCHAR, ULONG, ULONG);
    using Destroy = LONG(WINAPI*)(void*);
    using Close = LONG(WINAPI*)(void*, ULONG);
    Open open = LoadSystemFunction<Open>(L"bcrypt.dll", "BCryptOpenAlgorithmProvider");
    Property property = LoadSystemFunction<Property>(L"bcrypt.dll", "BCryptGetProperty");
    Create create = LoadSystemFunction<Create>(L"bcrypt.dll", "BCryptCreateHash");
    Data data = LoadSystemFunction<Data>(L"bcrypt.dll", "BCryptHashData");
    Finish finish = LoadSystemFunction<Finish>(L"bcrypt.dll", "BCryptFinishHash");
    Destroy destroy = LoadSystemFunction<Destroy>(L"bcrypt.dll", "BCryptDestroyHash");
    Close close = LoadSystemFunction<Close>(L"bcrypt.dll", "BCryptCloseAlgorithmProvider");
    [[nodiscard]] bool Complete() const { return open && property && create && data && finish && destroy && close; }
};

// Loaded once, by whichever thread hashes first. Windows' own one-time start makes it safely: a
// function's static object would do the same through the C++ runtime's guards, which bring its
// threads library and exception support into every program that hashes (a fifth of Velmora.exe).
BOOL CALLBACK LoadBcrypt(PINIT_ONCE, PVOID storage, PVOID*) {
    new (storage) BcryptFunctions();
    return TRUE;
}

const BcryptFunctions& Bcrypt() {
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    alignas(BcryptFunctions) static unsigned char storage[sizeof(BcryptFunctions)];
    static_cast<void>(::InitOnceExecuteOnce(&once, LoadBcrypt, storage, nullptr));
    return *std::launder(reinterpret_cast<const BcryptFunctions*>(storage));
}

class BcryptSha256 final : public Sha256Digest {
public:
    BcryptSha256() {
        const auto& api = Bcrypt();
        if (!api.Complete() || api.open(&algorithm_, L"SHA256", nullptr, 0) < 0) {
            algorithm_ = nullptr;
            return;
        }
        // Windows 7 wants the hash object's memory from its caller.
        ULONG objectSize = 0;
        ULONG got = 0;
        if (api.property(algorithm_, L"ObjectLength", reinterpret_cast<PUCHAR>(&objectSize), sizeof(objectSize), &got,
                         0) < 0) {
            return;
        }
        object_.resize(objectSize);
        if (api.create(algorithm_, &hash_, object_.data(), objectSize, nullptr, 0, 0) < 0) {
            hash_ = nullptr;
        }
    }
    BcryptSha256(const BcryptSha256&) = delete;
    BcryptSha256& operator=(const BcryptSha256&) = delete;
    ~BcryptSha256() override {
        if (hash_ != nullptr) {
            static_cast<void>(Bcrypt().destroy(hash_));
        }
        if (algorithm_ != nullptr) {
            static_cast<void>(Bcrypt().close(algorithm_, 0));
        }
    }

    [[nodiscard]] bool Ready() const { return hash_ != nullptr; }

    void Add(const char* bytes, std::size_t count) override {
        while (failed_ == false && count > 0) {
            const auto piece = static_cast<ULONG>(count < 0x40000000U ? count : 0x40000000U);
            failed_ = Bcrypt().data(hash_, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes)), piece, 0) < 0;
            bytes += piece;
            count -= piece;
        }
    }

    std::string Finish() override {
        unsigned char digest[32];
        if (failed_ || Bcrypt().finish(hash_, digest, sizeof(digest), 0) < 0) {
            return {};
        }
        constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (const unsigned char byte : digest) {
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 0xF];
        }
        return hex;
    }

private:
    void* algorithm_ = nullptr;
    void* hash_ = nullptr;
    std::vector<unsigned char> object_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<Sha256Digest> Win32HostServices::NewSha256() {
    auto digest = std::make_unique<BcryptSha256>();
    if (!digest->Ready()) {
        return nullptr;
    }
    return digest;
}

std::wstring Win32HostServices::SystemCodePageText(std::string_view bytes) {
    // Whole, or as much as one call takes: more than any log tail a window shows.
    const int count = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF));
    if (count == 0) {
        return {};
    }
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0);
    if (length <= 0) {
        return std::wstring(static_cast<std::size_t>(count), L'\uFFFD');
    }
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    static_cast<void>(::MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, text.data(), length));
    return text;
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

std::optional<std::string> Win32HostServices::ReadFileRange(const std::wstring& path, std::uint64_t offset,
                                                             std::size_t count) {
    HANDLE opened = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const UniqueHandle file(opened);
    LARGE_INTEGER start{};
    start.QuadPart = static_cast<LONGLONG>(offset);
    if (offset > static_cast<std::uint64_t>(INT64_MAX) || !::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) {
        return std::nullopt;
    }
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        DWORD read = 0;
        const auto left = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1U << 20U));
        if (!::ReadFile(file.get(), bytes.data() + filled, left, &read, nullptr)) {
            return std::nullopt;
        }
        if (read == 0) {
            break;
        }
        filled += read;
    }
    bytes.resize(filled);
    return bytes;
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

}  // namespace velmora
