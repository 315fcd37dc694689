#include "launcher/app_execution_link.h"

#include <cstddef>
#include <cstdint>

#include "host/ascii_case.h"
#include "host/folder_path.h"

namespace velmora {
namespace {

// Reads one NUL-terminated UTF-16LE string at `offset` and moves past its NUL.
std::optional<std::wstring> ReadWideString(std::string_view data, std::size_t& offset) {
    std::wstring text;
    while (offset + 2 <= data.size()) {
        // Through unsigned char, or a byte such as 0xE9 could sign-extend and overwrite the high
        // byte: E9 00 must give 0x00E9.
        const auto unit = static_cast<wchar_t>(static_cast<unsigned char>(data[offset]) |
                                               (static_cast<unsigned char>(data[offset + 1]) << 8));
        // Moves on before the NUL test, so the next call starts at the next string.
        offset += 2;
        if (unit == L'\0') {
            return text;
        }
        text.push_back(unit);
    }
    return std::nullopt;
}

// A little-endian number of `size` bytes at `offset`; the caller checked the bounds.
std::uint32_t LittleEndianAt(std::string_view data, std::size_t offset, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[offset + i])) << (8 * i);
    }
    return value;
}

}  // namespace

std::optional<std::string_view> AppExecutionLinkDataOf(std::string_view reparsePoint) {
    constexpr std::size_t kTagSize = 4;
    constexpr std::size_t kLengthSize = 2;
    constexpr std::size_t kHeaderSize = kTagSize + kLengthSize + 2;  // the reserved field last
    if (reparsePoint.size() < kHeaderSize || LittleEndianAt(reparsePoint, 0, kTagSize) != kAppExecutionLinkTag) {
        return std::nullopt;
    }
    const std::size_t dataLength = LittleEndianAt(reparsePoint, kTagSize, kLengthSize);
    // The size check above keeps this subtraction from wrapping. A 20-byte buffer has room for 12
    // data bytes; a stated 13 is refused, and bytes beyond the stated length are left out.
    if (dataLength > reparsePoint.size() - kHeaderSize) {
        return std::nullopt;
    }
    return reparsePoint.substr(kHeaderSize, dataLength);
}

std::optional<AppExecutionLink> ParseAppExecutionLink(std::string_view data) {
    if (data.size() < 4) {
        return std::nullopt;
    }
    AppExecutionLink link;
    link.version = LittleEndianAt(data, 0, 4);
    std::size_t offset = 4;
    auto packageId = ReadWideString(data, offset);
    // Each read needs the one before it, as they share the offset. An empty string still counts as
    // read.
    auto appUserModelId = packageId ? ReadWideString(data, offset) : std::nullopt;
    auto targetPath = appUserModelId ? ReadWideString(data, offset) : std::nullopt;
    if (!targetPath) {
        return std::nullopt;
    }
    link.packageId = std::move(*packageId);
    link.appUserModelId = std::move(*appUserModelId);
    link.targetPath = std::move(*targetPath);
    return link;
}

bool LiesInWindowsAppsFolder(std::wstring_view path) {
    const auto separator = path.find_last_of(L"\\/");
    if (separator == std::wstring_view::npos) {
        return false;
    }
    // Only the direct parent counts: C:\WindowsApps\sub\python.exe compares "sub" and gives false.
    return EqualsIgnoringAsciiCase(FileNameOf(path.substr(0, separator)), L"WindowsApps");
}

bool IsPythonStoreRedirector(const AppExecutionLink& link) {
    return EqualsIgnoringAsciiCase(FileNameOf(link.targetPath), L"AppInstallerPythonRedirector.exe");
}

}  // namespace velmora
