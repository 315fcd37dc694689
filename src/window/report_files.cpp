/*
 * Turns the studio's setting into name patterns, finds the files that match and writes their ends
 * into the report's text. ReportFilePatternsOf parses the setting; GatherReportFiles has the
 * patterns' folders listed, lets ChooseReportFiles pick from the listings and reads each pick. No
 * state is shared: patterns and gathered files pass from one function to the next as arguments.
 * ReportFilesSection needs the patterns again to name them when no file was found.
 */
#include "window/report_files.h"

#include <algorithm>

#include "engine/installation_check.h"
#include "engine/leftover_files.h"
#include "host/ascii_case.h"
#include "host/folder_path.h"
#include "window/run_log_view.h"

namespace velmora {
namespace {

// A name pattern is a name a file may have once its wildcards are letters.
[[nodiscard]] bool IsNamePattern(std::wstring_view name) {
    std::wstring asName(name);
    std::replace_if(asName.begin(), asName.end(), [](wchar_t c) { return c == L'*' || c == L'?'; }, L'x');
    return asName.find_first_of(L"\\/") == std::wstring::npos && IsGameFilePath(asName);
}

[[nodiscard]] std::optional<ReportFilePattern> PatternOf(std::wstring_view text) {
    std::wstring path(text);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    const auto slash = path.rfind(L'\\');
    ReportFilePattern pattern;
    pattern.name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    pattern.folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    if (!IsNamePattern(pattern.name) || (!pattern.folder.empty() && !IsGameFilePath(pattern.folder))) {
        return std::nullopt;
    }
    return pattern;
}

}  // namespace

std::vector<ReportFilePattern> ReportFilePatternsOf(std::wstring_view setting) {
    std::vector<ReportFilePattern> patterns;
    while (!setting.empty()) {
        const auto end = setting.find(L';');
        if (const auto pattern = PatternOf(setting.substr(0, end))) {
            patterns.push_back(*pattern);
        }
        // The last piece has no ";" after it, so the setting is emptied by hand: npos + 1 wraps to
        // 0 and would read the same piece forever.
        setting = end == std::wstring_view::npos ? std::wstring_view{} : setting.substr(end + 1);
    }
    return patterns;
}

bool MatchesNamePattern(std::wstring_view name, std::wstring_view pattern) {
    // The classic walk: the last * seen, and where in the name it took up.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = std::wstring_view::npos;
    std::size_t taken = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            taken = n;
        } else if (star != std::wstring_view::npos) {
            // On a mismatch the last * takes one character more and the pattern resumes just after
            // it. With "*.log" and "a.log.log" the first ".log" fits but the name goes on, so the
            // * grows from "a" to "a.log" and then all of it fits.
            p = star + 1;
            n = ++taken;
        } else {
            return false;
        }
    }
    // A * left over matches an empty run, so "engine*" accepts "engine".
    while (p < pattern.size() && pattern[p] == L'*') {
        ++p;
    }
    return p == pattern.size();
}

std::vector<std::wstring> ReportFileFolders(const std::vector<ReportFilePattern>& patterns) {
    std::vector<std::wstring> folders;
    for (const auto& pattern : patterns) {
        if (!HoldsIgnoringAsciiCase(folders, pattern.folder)) {
            folders.push_back(pattern.folder);
        }
    }
    return folders;
}

std::vector<std::wstring> ChooseReportFiles(const std::vector<ReportFilePattern>& patterns,
                                            const std::vector<ListedFolder>& listed) {
    std::vector<std::wstring> chosen;
    for (const auto& pattern : patterns) {
        // Where this pattern's files begin: the sort below must leave those of earlier patterns
        // ahead.
        const auto start = chosen.size();
        for (const auto& folder : listed) {
            if (!EqualsIgnoringAsciiCase(folder.folder, pattern.folder)) {
                continue;
            }
            for (const auto& entry : folder.entries) {
                if (entry.folder || entry.link || !MatchesNamePattern(entry.name, pattern.name)) {
                    continue;
                }
                // A file two patterns match keeps the place the first gave it. Case is ignored
                // because the path takes its folder as the pattern spells it, "logs" in one and
                // "LOGS" in another.
                if (auto path = PathInGame(pattern.folder, entry.name); !HoldsIgnoringAsciiCase(chosen, path)) {
                    chosen.push_back(std::move(path));
                }
            }
            break;
        }
        // This pattern's files in the order of their names.
        SortIgnoringAsciiCase(chosen, start);
        // Cut only after the sort, so the names kept are the first in order, not the first listed.
        // Earlier patterns win: after 15 files from one, the next adds 5 at most.
        if (chosen.size() >= kReportFilesMost) {
            chosen.resize(kReportFilesMost);
            break;
        }
    }
    return chosen;
}

std::vector<ReportedFile> GatherReportFiles(HostServices& host, const std::wstring& folder,
                                            const std::vector<ReportFilePattern>& patterns) {
    std::vector<ReportedFile> files;
    for (auto& path : ChooseReportFiles(patterns, ListGameFolders(host, folder, ReportFileFolders(patterns)))) {
        // The path is read from before the next line moves it away. A failed read still adds an
        // entry, which the section shows as unreadable.
        auto tail = host.ReadFileTail(JoinPath(folder, path), kReportFileShown);
        files.push_back({std::move(path), std::move(tail)});
    }
    return files;
}

std::wstring ReportFilesSection(const std::vector<ReportFilePattern>& patterns, const std::vector<ReportedFile>& files) {
    if (patterns.empty()) {
        return {};
    }
    std::wstring text = L"== Los archivos que pide el estudio ==\n";
    if (files.empty()) {
        text += L"No hay ninguno de estos archivos:";
        for (const auto& pattern : patterns) {
            text += L" " + (pattern.folder.empty() ? pattern.name : pattern.folder + L"\\" + pattern.name);
        }
        return text + L"\n\n";
    }
    for (const auto& file : files) {
        text += L"--- " + file.path + L" ---\n" + (file.tail ? LogTailText(*file.tail) : L"No se pudo leer.") + L"\n\n";
    }
    return text;
}

}  // namespace velmora
