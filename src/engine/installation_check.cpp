#include "engine/installation_check.h"

#include <algorithm>
#include <memory>

#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "host/utf8_text.h"

namespace velmora {
namespace {

constexpr std::size_t kSha256Digits = 64;
// More than any game ships: a list past it is not one of ours.
constexpr std::size_t kLongestList = 64 * 1024 * 1024;

[[nodiscard]] bool IsLowerHex(std::string_view text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

[[nodiscard]] std::wstring WindowsPathOf(std::string_view listed) {
    std::wstring path = DecodeUtf8Lossy(listed);
    for (auto& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return path;
}

// "# <bytes> <path>": true with the size and the path, false for a line of another form.
[[nodiscard]] bool ReadSizeComment(std::string_view line, std::uint64_t& size, std::string_view& path) {
    if (line.size() < 4 || line[0] != '#' || line[1] != ' ') {
        return false;
    }
    std::size_t at = 2;
    std::uint64_t value = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at < 2 + 19) {
        value = value * 10 + static_cast<std::uint64_t>(line[at] - '0');
        ++at;
    }
    if (at == 2 || at + 1 >= line.size() || line[at] != ' ') {
        return false;
    }
    size = value;
    path = line.substr(at + 1);
    return true;
}

// The words with their "%N" in figures.
[[nodiscard]] std::wstring WithCount(const wchar_t* words, std::size_t count) {
    std::wstring text = words;
    text.replace(text.find(L"%N"), 2, DecimalText(count));
    return text;
}

}  // namespace

std::vector<ListedFile> ParseFileList(std::string_view bytes) {
    std::vector<ListedFile> files;
    // The size comment just read, for the checksum line after it.
    bool sized = false;
    std::uint64_t size = 0;
    std::string_view sizedPath;
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (ReadSizeComment(line, size, sizedPath)) {
            sized = true;
            continue;
        }
        // "<sha256>  <path>", the path the one its size comment named.
        if (sized && line.size() > kSha256Digits + 2 && line.substr(kSha256Digits, 2) == "  " &&
            IsLowerHex(line.substr(0, kSha256Digits)) && line.substr(kSha256Digits + 2) == sizedPath) {
            files.push_back({WindowsPathOf(sizedPath), size, std::string(line.substr(0, kSha256Digits))});
        }
        sized = false;
    }
    return files;
}

std::optional<std::vector<ListedFile>> ReadFileList(HostServices& host, const std::wstring& folder) {
    const auto stream = host.OpenFileForReading(JoinPath(folder, kFileListName));
    if (!stream) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16 * 1024];
    while (bytes.size() < kLongestList) {
        const auto got = stream->Read(buffer, sizeof(buffer));
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    return ParseFileList(bytes);
}

std::vector<ListedFileProblem> QuickCheckFiles(HostServices& host, const std::wstring& folder,
                                               const std::vector<ListedFile>& files) {
    std::vector<ListedFileProblem> problems;
    for (const auto& file : files) {
        const auto size = host.FileSize(JoinPath(folder, file.path));
        if (!size || *size != file.size) {
            problems.push_back({file.path, !size.has_value()});
        }
    }
    return problems;
}

std::wstring FileProblemsText(const std::vector<ListedFileProblem>& problems) {
    if (problems.empty()) {
        return {};
    }
    std::wstring text = problems.size() == 1 ? kOneFileProblemText : kFileProblemsText;
    for (std::size_t i = 0; i < problems.size() && i < kFilesNamed; ++i) {
        text += L"\n" + problems[i].path + L" " + (problems[i].missing ? kMissingFileText : kChangedFileText);
    }
    if (problems.size() > kFilesNamed) {
        text += L"\n" + WithCount(kMoreFilesText, problems.size() - kFilesNamed);
    }
    return text + L"\n\n" + kGetFilesBackText;
}

FullCheck FullCheckFiles(HostServices& host, const std::wstring& folder, const std::vector<ListedFile>& files,
                         const std::function<void(const CheckProgress&)>& progress,
                         const std::atomic<bool>& cancelled) {
    // Pieces large enough for the disk's pace, small enough that a cancel never waits long.
    constexpr std::size_t kPiece = 1024 * 1024;
    FullCheck check;
    CheckProgress done;
    done.filesTotal = files.size();
    for (const auto& file : files) {
        done.bytesTotal += file.size;
    }
    std::vector<char> buffer(kPiece);
    for (const auto& file : files) {
        const auto stream = host.OpenFileForReading(JoinPath(folder, file.path));
        auto digest = host.NewSha256();
        if (!digest) {
            check.hashingUnavailable = true;
            return check;
        }
        // What the files before this one count in the total: their listed sizes.
        const std::uint64_t before = done.bytesDone;
        std::uint64_t read = 0;
        while (stream) {
            if (cancelled.load()) {
                check.cancelled = true;
                return check;
            }
            const auto got = stream->Read(buffer.data(), buffer.size());
            if (got == 0) {
                break;
            }
            digest->Add(buffer.data(), got);
            read += got;
            // A file grown beyond its listed size still counts only that far in the total.
            done.bytesDone = before + std::min(read, file.size);
            progress(done);
        }
        if (!stream) {
            check.problems.push_back({file.path, true});
        } else if (digest->Finish() != file.sha256) {
            check.problems.push_back({file.path, false});
        }
        done.bytesDone = before + file.size;
        ++done.filesDone;
        progress(done);
    }
    return check;
}

std::wstring FullCheckText(std::size_t filesChecked, const FullCheck& check) {
    if (check.hashingUnavailable) {
        return kNoHashingText;
    }
    if (check.problems.empty()) {
        return WithCount(kAllFilesWellText, filesChecked);
    }
    return FileProblemsText(check.problems);
}

std::wstring FileProblemsLine(const std::vector<ListedFileProblem>& problems) {
    if (problems.empty()) {
        return {};
    }
    std::wstring line;
    if (problems.size() == 1) {
        line = std::wstring(problems[0].missing ? kOneMissingFileText : kOneChangedFileText) + L" " + problems[0].path;
    } else {
        line = std::wstring(kSomeFilesText) + L" " + problems[0].path + L" " +
               WithCount(kAndMoreFilesText, problems.size() - 1);
    }
    return line + L": " + kGetFilesBackLineText;
}

std::wstring InstallationCheckLine(HostServices& host, const std::wstring& folder) {
    const auto files = ReadFileList(host, folder);
    return files ? FileProblemsLine(QuickCheckFiles(host, folder, *files)) : std::wstring{};
}

std::wstring InstallationCheckText(HostServices& host, const std::wstring& folder) {
    const auto files = ReadFileList(host, folder);
    return files ? FileProblemsText(QuickCheckFiles(host, folder, *files)) : std::wstring{};
}

}  // namespace velmora
