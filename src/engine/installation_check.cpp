/*
 * Reads an installation's file list, compares each entry's presence and size with the disk, and
 * puts the outcome into the player's words. Bytes pass from ReadFileListBytes through
 * FileListOfFirstBytes to ParseFileList, which keeps only entries IsGameFilePath accepts;
 * QuickCheckFiles turns those into ListedFileProblems, and the wording functions make a box's
 * paragraphs or one line of them. Checksums are only parsed and carried along here, not computed.
 * No state outlives a call: results travel as values from step to step.
 */
#include "engine/installation_check.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "host/ascii_case.h"
#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "host/utf8_text.h"

namespace velmora {
namespace {

constexpr std::size_t kSha256Digits = 64;
// The largest size a file can have: Windows and every runtime give sizes as signed 64-bit numbers.
constexpr std::uint64_t kLargestFileSize = 0x7FFFFFFFFFFFFFFFU;

// Whether one part of a path is a device's name: its name before the first dot, any case. Windows
// also takes the superscript digits for COM and LPT.
[[nodiscard]] bool NamesADevice(std::wstring_view part) {
    // Blanks before the first dot do not count: "con .txt" gives "con ", then "con", a device. A
    // four-character name needs a digit from 1 to 9 or a superscript one, so "com1.log" is a
    // device while "com0" and "com10" are not.
    std::wstring_view base = part.substr(0, part.find(L'.'));
    while (!base.empty() && base.back() == L' ') {
        base.remove_suffix(1);
    }
    if (base.size() == 3) {
        return EqualsIgnoringAsciiCase(base, L"con") || EqualsIgnoringAsciiCase(base, L"prn") ||
               EqualsIgnoringAsciiCase(base, L"aux") || EqualsIgnoringAsciiCase(base, L"nul");
    }
    if (base.size() != 4) {
        return false;
    }
    const std::wstring_view stem = base.substr(0, 3);
    const wchar_t digit = base[3];
    return (EqualsIgnoringAsciiCase(stem, L"com") || EqualsIgnoringAsciiCase(stem, L"lpt")) &&
           ((digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3');
}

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
    // Nineteen digits at most: 10^19 - 1 is below 2^64, so the value cannot wrap. A twentieth
    // digit stays unread and fails the test for a space below, which refuses the line.
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at < 2 + 19) {
        value = value * 10 + static_cast<std::uint64_t>(line[at] - '0');
        ++at;
    }
    // At least one digit, a space and one character of path. The outputs are written only after
    // this, so a refused line leaves them as they were.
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
    // The words must hold "%N": without it find gives npos and replace throws.
    text.replace(text.find(L"%N"), 2, DecimalText(count));
    return text;
}

// The words with its count, in the singular where there is one.
[[nodiscard]] std::wstring NotGameFilesText(std::size_t count) {
    return count == 1 ? std::wstring(kOneNotGameFileText) : WithCount(kNotGameFilesText, count);
}

}  // namespace

bool IsGameFilePath(std::wstring_view path) {
    if (path.empty()) {
        return false;
    }
    for (const wchar_t c : path) {
        // ':' also makes a drive-relative path ("D:x") and a file's hidden stream ("x:y").
        if (c < 0x20 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos) {
            return false;
        }
    }
    // Part by part; a leading separator (absolute, UNC) makes an empty first part.
    while (true) {
        // At the last part this is npos, and substr takes all that is left. "bin\..\x.dll" passes
        // "bin" and fails at "..", so no part can climb out of the folder.
        const auto end = path.find_first_of(L"\\/");
        const auto part = path.substr(0, end);
        if (part.empty() || part == L"." || part == L".." || part.back() == L'.' || part.back() == L' ' ||
            NamesADevice(part)) {
            return false;
        }
        if (end == std::wstring_view::npos) {
            return true;
        }
        path.remove_prefix(end + 1);
    }
}

FileList ParseFileList(std::string_view bytes) {
    FileList list;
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
        // A second size comment in a row replaces the first. sizedPath is a view into the caller's
        // bytes, which must stay alive until the parse ends.
        if (ReadSizeComment(line, size, sizedPath)) {
            sized = true;
            continue;
        }
        // "<sha256>  <path>", the path the one its size comment named.
        if (sized && line.size() > kSha256Digits + 2 && line.substr(kSha256Digits, 2) == "  " &&
            IsLowerHex(line.substr(0, kSha256Digits)) && line.substr(kSha256Digits + 2) == sizedPath) {
            auto path = WindowsPathOf(sizedPath);
            // The check runs on the converted path, the very text the entry stores. Nineteen
            // digits can go beyond a signed 64-bit size: 9223372036854775808 is read as a number
            // but counted here instead of listed.
            if (size > kLargestFileSize || !IsGameFilePath(path)) {
                ++list.notGameFiles;
            } else {
                list.files.push_back({std::move(path), size, std::string(line.substr(0, kSha256Digits))});
            }
        }
        // A size serves just the line after its comment: a checksum line uses it up, and a blank
        // or unknown line between the two discards it, so it cannot reach a later entry.
        sized = false;
    }
    return list;
}

FileList FileListOfFirstBytes(std::string_view bytes) {
    if (bytes.size() <= kLongestFileList) {
        return ParseFileList(bytes);
    }
    // Whole lines only: a line the limit cuts in two is not read at all.
    bytes = bytes.substr(0, kLongestFileList);
    // With no newline within the limit the text passed on is empty, and the list has no entries,
    // only its cut mark. A size comment whose checksum line fell beyond the cut adds nothing.
    const auto lastLineEnd = bytes.rfind('\n');
    auto list = ParseFileList(bytes.substr(0, lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1));
    list.cut = true;
    return list;
}

std::optional<std::string> ReadFileListBytes(HostServices& host, const std::wstring& path) {
    const auto stream = host.OpenFileForReading(path);
    if (!stream) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16 * 1024];
    // Reading goes up to one byte past the limit, which is how FileListOfFirstBytes tells a list
    // of exactly kLongestFileList bytes from a longer one. Inside the loop at least 1 byte is
    // asked for.
    while (bytes.size() <= kLongestFileList) {
        const auto got = stream->Read(buffer, std::min(sizeof(buffer), kLongestFileList + 1 - bytes.size()));
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    return bytes;
}

std::optional<FileList> ReadFileList(HostServices& host, const std::wstring& folder) {
    const auto bytes = ReadFileListBytes(host, JoinPath(folder, kFileListName));
    return bytes ? std::optional<FileList>(FileListOfFirstBytes(*bytes)) : std::nullopt;
}

std::wstring FileListNote(const FileList& list) {
    std::wstring note;
    if (list.notGameFiles != 0) {
        note = NotGameFilesText(list.notGameFiles);
    }
    if (list.cut) {
        note += (note.empty() ? L"" : L"\n") + std::wstring(kListCutText);
    }
    return note;
}

std::vector<ListedFileProblem> QuickCheckFiles(HostServices& host, const std::wstring& folder,
                                               const std::vector<ListedFile>& files) {
    std::vector<ListedFileProblem> problems;
    for (const auto& file : files) {
        // No size counts as missing, a different size as changed. A file altered at the same
        // length passes, as its sha256 is not looked at here.
        const auto size = host.FileSize(JoinPath(folder, file.path));
        if (!size || *size != file.size) {
            problems.push_back({file.path, !size.has_value()});
        }
    }
    return problems;
}

namespace {

// The listed files that are missing or changed, or the leftovers.
[[nodiscard]] std::vector<ListedFileProblem> ProblemsOfKind(const std::vector<ListedFileProblem>& problems,
                                                            bool leftovers) {
    std::vector<ListedFileProblem> chosen;
    for (const auto& problem : problems) {
        if (problem.leftover == leftovers) {
            chosen.push_back(problem);
        }
    }
    return chosen;
}

// A paragraph of the box: its opening, the first kFilesNamed files with what is wrong with each,
// how many more, and what to do.
[[nodiscard]] std::wstring ProblemsParagraph(const std::vector<ListedFileProblem>& problems, const wchar_t* one,
                                             const wchar_t* several, const wchar_t* advice) {
    if (problems.empty()) {
        return {};
    }
    std::wstring text = problems.size() == 1 ? one : several;
    // With 7 problems the loop names 5 and the line after it counts the other 2. leftover is
    // tested before missing, since a leftover's missing flag is false and it would read as
    // changed.
    for (std::size_t i = 0; i < problems.size() && i < kFilesNamed; ++i) {
        text += L"\n" + problems[i].path + L" " +
                (problems[i].leftover ? kLeftoverFileText : problems[i].missing ? kMissingFileText : kChangedFileText);
    }
    if (problems.size() > kFilesNamed) {
        text += L"\n" + WithCount(kMoreFilesText, problems.size() - kFilesNamed);
    }
    return text + L"\n\n" + advice;
}

[[nodiscard]] std::wstring LeftoversParagraph(const std::vector<ListedFileProblem>& problems) {
    return ProblemsParagraph(ProblemsOfKind(problems, true), kOneLeftoverText, kLeftoversText, kRemoveLeftoversText);
}

[[nodiscard]] std::wstring Joined(const std::wstring& first, const std::wstring& second, const wchar_t* between) {
    return first.empty() || second.empty() ? first + second : first + between + second;
}

}  // namespace

std::wstring FileProblemsText(const std::vector<ListedFileProblem>& problems) {
    return Joined(ProblemsParagraph(ProblemsOfKind(problems, false), kOneFileProblemText, kFileProblemsText,
                                    kGetFilesBackText),
                  LeftoversParagraph(problems), L"\n\n");
}

std::wstring FullCheckText(const FileList& list, const FullCheck& check) {
    return FullCheckText(list.files.size(), FileListNote(list), check);
}

std::wstring FullCheckText(std::size_t filesListed, const std::wstring& note, const FullCheck& check) {
    if (check.hashingUnavailable) {
        return kNoHashingText;
    }
    // The all-well sentence depends on the listed files alone, so it can stand above a paragraph
    // on leftovers. FileProblemsText gets only the listed problems; given all, it would write the
    // leftovers a second time.
    const auto listed = ProblemsOfKind(check.problems, false);
    const auto problems = Joined(listed.empty() ? WithCount(kAllFilesWellText, filesListed) : FileProblemsText(listed),
                                 LeftoversParagraph(check.problems), L"\n\n");
    return note.empty() ? problems : problems + L"\n\n" + note;
}

std::uint64_t TotalBytesOf(const std::vector<ListedFile>& files) {
    std::uint64_t total = 0;
    for (const auto& file : files) {
        // Two files of the largest allowed size still fit (2^64 - 2), a third would wrap; the
        // total then stays at the maximum instead of falling to a small number.
        total = SaturatingSum(total, file.size);
    }
    return total;
}

unsigned CheckPermille(const CheckProgress& progress) {
    // Nothing to read counts as finished, which also keeps the divisions below from dividing by
    // zero.
    if (progress.bytesTotal == 0) {
        return 1000;
    }
    const auto done = std::min(progress.bytesDone, progress.bytesTotal);
    // Below 2^54 bytes the product fits; beyond, a thousandth of the total is whole bytes enough.
    constexpr std::uint64_t kExact = std::uint64_t{1} << 54;
    // 2^54 * 1000 is about 1.80e19, under 2^64 at about 1.84e19, so multiplying first is exact:
    // 250 of 2000 bytes give 250000 / 2000 = 125. For larger totals the division comes first, and
    // its divisor is far above zero.
    const auto permille =
        progress.bytesTotal < kExact ? done * 1000 / progress.bytesTotal : done / (progress.bytesTotal / 1000);
    return static_cast<unsigned>(std::min<std::uint64_t>(permille, 1000));
}

std::uint64_t BytesAtPermille(std::uint64_t total, unsigned permille) {
    constexpr std::uint64_t kExact = std::uint64_t{1} << 54;
    // The cap keeps the result within the total. 125 thousandths of 2000 bytes give 250000 / 1000
    // = 250; from 2^54 on, dividing first drops up to 999 bytes, so 1000 can come out slightly
    // below the total.
    permille = std::min(permille, 1000U);
    return total < kExact ? total * permille / 1000 : total / 1000 * permille;
}

std::wstring FileProblemsLine(const std::vector<ListedFileProblem>& all) {
    std::wstring line;
    const auto problems = ProblemsOfKind(all, false);
    // Only the first path is written: four problems give it and a count of 3. With one problem the
    // verb tells missing from changed; with several it covers both.
    if (problems.size() == 1) {
        line = std::wstring(problems[0].missing ? kOneMissingFileText : kOneChangedFileText) + L" " + problems[0].path;
    } else if (!problems.empty()) {
        line = std::wstring(kSomeFilesText) + L" " + problems[0].path + L" " +
               WithCount(kAndMoreFilesText, problems.size() - 1);
    }
    if (!line.empty()) {
        line += std::wstring(L": ") + kGetFilesBackLineText;
    }
    const auto left = ProblemsOfKind(all, true);
    if (left.empty()) {
        return line;
    }
    const bool one = left.size() == 1;
    const auto leftovers = std::wstring(one ? kOneLeftoverLineText : kLeftoversLineText) + L" " + left[0].path +
                           (one ? std::wstring() : L" " + WithCount(kAndMoreFilesText, left.size() - 1)) + L": " +
                           (one ? kRemoveLeftoversLineText : kRemoveLeftoversPluralLineText);
    return Joined(line, leftovers, L" ");
}

std::wstring QuickCheckWords(const std::vector<ListedFileProblem>& problems, const FileList& list, bool asLine) {
    const auto words = asLine ? FileProblemsLine(problems) : FileProblemsText(problems);
    const auto note = FileListNote(list);
    return words.empty() || note.empty() ? words + note : words + (asLine ? L" " : L"\n\n") + note;
}

namespace {

[[nodiscard]] std::wstring QuickCheckOf(HostServices& host, const std::wstring& folder, bool asLine) {
    const auto list = ReadFileList(host, folder);
    // A folder without a list gives empty text, the same as one where all is well and the list has
    // no note; the callers cannot tell the two apart.
    if (!list) {
        return {};
    }
    return QuickCheckWords(QuickCheckFiles(host, folder, list->files), *list, asLine);
}

}  // namespace

std::wstring InstallationCheckLine(HostServices& host, const std::wstring& folder) {
    return QuickCheckOf(host, folder, true);
}

std::wstring InstallationCheckText(HostServices& host, const std::wstring& folder) {
    return QuickCheckOf(host, folder, false);
}

}  // namespace velmora
