/*
 * Finds files that lie in the game's own folders without being in its list. GameFoldersOf takes
 * the folders from the listed paths, ListGameFolders reads each from disk, and LeftoverFiles sets
 * the entries against the list and IsRunTimeFile; FindLeftoverFiles runs the three in that order.
 * Paths are relative to the game's folder, with backslashes, and ASCII case is ignored, so both
 * sides have to be built in the same form to match.
 */
#include "engine/leftover_files.h"

#include <algorithm>
#include <cstdint>

#include "host/ascii_case.h"
#include "host/folder_path.h"
#include "run_time_files_table.h"

namespace velmora {
namespace {

// The top folder is "": "bin\motor.dll" gives "bin", "olm.ini" gives "".
[[nodiscard]] std::wstring FolderOf(std::wstring_view path) {
    const auto slash = path.rfind(L'\\');
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash));
}

// Folding comes before hashing, so "Bin\A.dll" and "bin\a.dll" give one number; the product wraps
// at 2^64 by the rules of unsigned arithmetic.
[[nodiscard]] std::uint64_t FoldedHash(std::wstring_view path) {
    std::uint64_t hash = 0xcbf29ce484222325U;
    for (const wchar_t c : path) {
        hash = (hash ^ static_cast<std::uint32_t>(FoldAscii(c))) * std::uint64_t{0x100000001b3U};
    }
    return hash;
}

[[nodiscard]] bool EndsWithIgnoringAsciiCase(std::wstring_view text, std::wstring_view end) {
    // The length test has to come first: for a shorter text the subtraction would wrap and substr
    // would throw.
    return text.size() >= end.size() && EqualsIgnoringAsciiCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

bool IsRunTimeFile(std::wstring_view path) {
    const auto slash = path.find(L'\\');
    const auto top = path.substr(0, slash);
    const auto name = path.substr(path.rfind(L'\\') + 1);  // npos + 1: the whole path
    for (const auto& entry : run_time_files::kEntries) {
        using run_time_files::Shape;
        // Kept files and folders lie at the top; an extension's files are anywhere.
        if ((entry.shape == Shape::extension && EndsWithIgnoringAsciiCase(name, entry.name)) ||
            (entry.shape == Shape::folder && slash != std::wstring_view::npos && EqualsIgnoringAsciiCase(top, entry.name)) ||
            (entry.shape == Shape::file && slash == std::wstring_view::npos && EqualsIgnoringAsciiCase(path, entry.name))) {
            return true;
        }
    }
    // The list itself, and what a write in progress leaves at the top for a moment: a settings
    // file's (".olm-1.tmp") or a log's ("game_previous_run.log.2.tmp").
    return slash == std::wstring_view::npos &&
           (EqualsIgnoringAsciiCase(path, kFileListName) ||
            (EndsWithIgnoringAsciiCase(path, L".tmp") &&
             (path.starts_with(L".") || FoldedAscii(path).starts_with(L"game_previous_run.log."))));
}

std::vector<std::wstring> GameFoldersOf(const std::vector<ListedFile>& files) {
    // The top folder is there from the start, even for an empty list. Only a file's direct folder
    // is added: "data\maps\a.dat" brings "data\maps" but not "data", unless a file lies there too.
    std::vector<std::wstring> folders{std::wstring()};
    for (const auto& file : files) {
        if (auto folder = FolderOf(file.path); !HoldsIgnoringAsciiCase(folders, folder)) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

std::vector<ListedFolder> ListGameFolders(HostServices& host, const std::wstring& folder,
                                          std::vector<std::wstring> relatives) {
    std::vector<ListedFolder> listed;
    for (auto& relative : relatives) {
        if (auto entries = host.ListFolder(relative.empty() ? folder : JoinPath(folder, relative))) {
            listed.push_back({std::move(relative), std::move(*entries)});
        }
    }
    return listed;
}

std::wstring PathInGame(std::wstring_view folder, std::wstring_view name) {
    // In the top folder the bare name is the path, as the list has it; a separator in front would
    // change the hash.
    return folder.empty() ? std::wstring(name) : JoinPath(folder, name);
}

std::vector<ListedFileProblem> LeftoverFiles(const std::vector<ListedFile>& files,
                                             const std::vector<ListedFolder>& listed) {
    // A game holds thousands of files: the list's paths as sorted numbers (FNV-1a of the folded
    // path), each found by halves. Two paths of one number would hide a leftover, never name a
    // listed file as one.
    std::vector<std::uint64_t> named;
    named.reserve(files.size());
    for (const auto& file : files) {
        named.push_back(FoldedHash(file.path));
    }
    std::sort(named.begin(), named.end());
    std::vector<std::wstring> left;
    for (const auto& folder : listed) {
        for (const auto& entry : folder.entries) {
            // Subfolders are not entered from here; one that directly holds listed files comes as
            // a ListedFolder of its own.
            if (entry.folder || entry.link) {
                continue;
            }
            auto path = PathInGame(folder.folder, entry.name);
            // The hash search comes first, so the walk through the table in IsRunTimeFile runs
            // only for files the list does not name.
            if (!std::binary_search(named.begin(), named.end(), FoldedHash(path)) && !IsRunTimeFile(path)) {
                left.push_back(std::move(path));
            }
        }
    }
    SortIgnoringAsciiCase(left);
    std::vector<ListedFileProblem> problems;
    for (auto& path : left) {
        problems.push_back({std::move(path), false, true});
    }
    return problems;
}

std::vector<ListedFileProblem> FindLeftoverFiles(HostServices& host, const std::wstring& folder,
                                                 const std::vector<ListedFile>& files) {
    return LeftoverFiles(files, ListGameFolders(host, folder, GameFoldersOf(files)));
}

}  // namespace velmora
