#include "window/settings_file.h"

#include "host/ascii_case.h"
#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "host/utf8_text.h"
#include "settings/file_failure.h"
#include "settings/ini_reader.h"
#include "settings/setting_choices.h"
#include "settings/utf16_layout.h"

namespace velmora {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// System errors (winerror.h) a new file's name can meet.
constexpr std::uint32_t kErrorFileExists = 80;
constexpr std::uint32_t kErrorAlreadyExists = 183;

// How long a read is tried again while another program holds the file without sharing it.
constexpr std::uint32_t kReadPauseMs = 50;
constexpr int kReadAttempts = 20;
// Names tried for the new file beside olm.ini before giving up.
constexpr int kTemporaryNames = 100;

std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// UTF-16 (after its byte order mark, if any) as UTF-8; none for an odd length or an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool littleEndian) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= bytes.size()) {
                return std::nullopt;
            }
            const char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return std::nullopt;
            }
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

}  // namespace

FileProblem ProblemOf(std::string_view bytes) {
    if (Utf16LayoutOf(bytes)) {
        return FileProblem::Utf16;
    }
    // A UTF-8 mark costs nothing before a comment, a blank line or a key the game does not know.
    const auto hidden = KeyHiddenByBom(bytes);
    if (hidden) {
        for (const auto& setting : SettingChoices()) {
            if (EqualsIgnoringAsciiCase(*hidden, setting.key)) {
                return FileProblem::Bom;
            }
        }
    }
    return FileProblem::None;
}

std::optional<std::wstring> KeyHiddenByBom(std::string_view bytes) {
    if (!StartsWith(bytes, kUtf8Bom)) {
        return std::nullopt;
    }
    const std::string_view afterBom = bytes.substr(kUtf8Bom.size());
    const auto entry = ParseIniLine(afterBom.substr(0, afterBom.find('\n')));
    if (!entry || entry->key.empty()) {
        return std::nullopt;
    }
    std::wstring key;
    for (const char c : entry->key) {
        key.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));  // one byte, one character
    }
    return key;
}

std::optional<std::string> ConvertedSettings(std::string_view bytes) {
    switch (ProblemOf(bytes)) {
        case FileProblem::Utf16: {
            const auto layout = Utf16LayoutOf(bytes);
            return Utf16ToUtf8(bytes.substr(layout->markSize), layout->littleEndian);
        }
        case FileProblem::Bom:
            return std::string(bytes.substr(kUtf8Bom.size()));
        case FileProblem::None:
            break;
    }
    return std::string(bytes);
}

SettingsFileContent ReadSettingsFile(HostServices& host, const std::wstring& path) {
    SettingsFileContent content;
    const auto kind = host.KindOfPath(path);
    content.exists = kind != PathKind::Missing;
    if (!content.exists) {
        return content;
    }
    auto tail = host.ReadFileTail(path, kLargestSettingsFile);
    // A program that holds the file a moment (an editor saving, an antivirus, a sync tool) is
    // waited for, as a save waits for one.
    for (int attempt = 1; !tail && attempt < kReadAttempts; ++attempt) {
        host.Pause(kReadPauseMs);
        tail = host.ReadFileTail(path, kLargestSettingsFile);
    }
    if (!tail) {
        content.readable = false;
        return content;
    }
    if (tail->bytes.size() < tail->size) {
        content.tooBig = true;
        return content;
    }
    content.bytes = std::move(tail->bytes);
    return content;
}

std::optional<SaveFailure> WriteSettingsFile(HostServices& host, const std::wstring& path, std::string_view bytes) {
    // A folder in the file's place, or a file the player made read-only, is never replaced.
    switch (host.KindOfPath(path)) {
        case PathKind::Folder:
            return SaveFailure{FileFailureText(FileFailureKind::FolderInPlace, path, 0), 0};
        case PathKind::ReadOnlyFile:
            return SaveFailure{FileFailureText(FileFailureKind::ReadOnlyFile, path, 0), 0};
        default:
            break;
    }
    const std::wstring folder = FolderOf(path);
    std::wstring temporary;
    HostOutcome written;
    for (int number = 1; number <= kTemporaryNames; ++number) {
        temporary = JoinPath(folder, L".olm-" + DecimalText(static_cast<std::uint64_t>(number)) + L".tmp");
        written = host.WriteNewFile(temporary, bytes);
        if (written || (written.error != kErrorFileExists && written.error != kErrorAlreadyExists)) {
            break;
        }
    }
    if (!written) {
        return SaveFailure{FileFailureText(FileFailureKind::WriteInFolder, folder, written.error), written.error};
    }
    HostOutcome replaced;
    for (int attempt = 1;; ++attempt) {
        replaced = host.ReplaceFileWith(temporary, path);
        const auto pause = replaced ? 0 : ReplaceRetryPauseMs(replaced.error, attempt);
        if (pause == 0) {
            break;
        }
        host.Pause(pause);
    }
    if (!replaced) {
        static_cast<void>(host.RemoveFile(temporary));
        return SaveFailure{FileFailureText(FileFailureKind::Save, path, replaced.error), replaced.error};
    }
    return std::nullopt;
}

}  // namespace velmora
