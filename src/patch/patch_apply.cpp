#include "patch/patch_apply.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/folder_path.h"

namespace velmora {
namespace {

constexpr wchar_t kJournalName[] = L"journal.txt";

// A path in UTF-16 units, as Windows and the setup's record hold it, whatever wchar_t's width.
[[nodiscard]] std::u16string Utf16UnitsOf(std::wstring_view text) {
    std::u16string units;
    for (const wchar_t c : text) {
        const auto point = static_cast<std::uint32_t>(c);
        if (point > 0xFFFF && point <= 0x10FFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(point & 0xFFFF));
        }
    }
    return units;
}

[[nodiscard]] std::wstring WorkPath(const std::wstring& folder, const wchar_t* part) {
    return JoinPath(JoinPath(folder, kPatchWorkFolder), part);
}

// Each folder on the way to `path` (a file), the outermost first, below `top`.
[[nodiscard]] std::vector<std::wstring> FoldersOnTheWay(const std::wstring& top, std::wstring_view path) {
    std::vector<std::wstring> folders;
    for (auto slash = path.find(L'\\'); slash != std::wstring_view::npos; slash = path.find(L'\\', slash + 1)) {
        folders.push_back(JoinPath(top, std::wstring(path.substr(0, slash))));
    }
    return folders;
}

// `top` (a folder of the work folder's, or the game's own) and each folder on the way to `path`.
[[nodiscard]] bool MakeFoldersFor(PatchFolders& folders, const std::wstring& top, std::wstring_view path) {
    if (!folders.MakeFolder(top)) {
        return false;
    }
    for (const auto& folder : FoldersOnTheWay(top, path)) {
        if (!folders.MakeFolder(folder)) {
            return false;
        }
    }
    return true;
}

// Removes the empty folders on the way to each path, the innermost first.
void RemoveEmptyFoldersOf(PatchFolders& folders, const std::wstring& top, const std::vector<ListedFile>& files) {
    for (const auto& file : files) {
        auto way = FoldersOnTheWay(top, file.path);
        for (auto folder = way.rbegin(); folder != way.rend(); ++folder) {
            folders.RemoveEmptyFolder(*folder);
        }
    }
}

// A file moved from `from` to `to`, where `to`'s folders are made first.
[[nodiscard]] bool MoveInto(HostServices& host, PatchFolders& folders, const std::wstring& top,
                            std::wstring_view relative, const std::wstring& from, const std::wstring& to) {
    return MakeFoldersFor(folders, top, relative) && host.MoveFileIfFree(from, to);
}

// A file written whole beside `path` and moved over it: never a file half written.
[[nodiscard]] bool WriteWhole(HostServices& host, const std::wstring& path, std::string_view bytes) {
    const auto temporary = path + L".olm_patch.tmp";
    static_cast<void>(host.RemoveFile(temporary));
    return host.WriteNewFile(temporary, bytes).succeeded && host.ReplaceFileWith(temporary, path).succeeded;
}

// Moves each replaced or removed file out to `old\` and each new one in; on a failure, `done`
// holds the moves made, to be undone.
struct Move {
    std::wstring from;
    std::wstring to;
};

[[nodiscard]] bool MoveAll(HostServices& host, PatchFolders& folders, const std::wstring& folder,
                           const PatchPlan& plan, std::vector<Move>& done, std::wstring& stoppedAt) {
    const auto old = WorkPath(folder, L"old");
    // Out first: what the new files replace, what the new version drops, and a file of no list
    // lying where a new one goes. A file already out (an earlier run's) stays out.
    const std::pair<const std::vector<ListedFile>*, bool> out[] = {
        {&plan.changed, true}, {&plan.removed, false}, {&plan.added, true}};
    for (const auto& [files, replaced] : out) {
        for (const auto& file : *files) {
            const auto installed = JoinPath(folder, file.path);
            const auto kept = KeptPath(folder, file.path);
            // Where the new file is no longer waiting, it is in: nothing of it to move out.
            if (!host.PathExists(installed) || host.PathExists(kept) ||
                (replaced && !host.PathExists(StagedPath(folder, file.path)))) {
                continue;
            }
            if (!MoveInto(host, folders, old, file.path, installed, kept)) {
                stoppedAt = file.path;
                return false;
            }
            done.push_back({installed, kept});
        }
    }
    for (const auto* files : {&plan.changed, &plan.added}) {
        for (const auto& file : *files) {
            const auto staged = StagedPath(folder, file.path);
            const auto installed = JoinPath(folder, file.path);
            if (!host.PathExists(staged)) {
                continue;  // moved in by an earlier run
            }
            if (!MoveInto(host, folders, folder, file.path, staged, installed)) {
                stoppedAt = file.path;
                return false;
            }
            done.push_back({staged, installed});
        }
    }
    return true;
}

void ClearWorkFolder(HostServices& host, PatchFolders& folders, const std::wstring& folder, const PatchPlan& plan) {
    for (const auto* files : {&plan.changed, &plan.removed, &plan.added}) {
        for (const auto& file : *files) {
            static_cast<void>(host.RemoveFile(KeptPath(folder, file.path)));
            static_cast<void>(host.RemoveFile(StagedPath(folder, file.path)));
        }
        RemoveEmptyFoldersOf(folders, WorkPath(folder, L"old"), *files);
        RemoveEmptyFoldersOf(folders, WorkPath(folder, L"new"), *files);
    }
    static_cast<void>(host.RemoveFile(WorkPath(folder, kJournalName)));
    folders.RemoveEmptyFolder(WorkPath(folder, L"old"));
    folders.RemoveEmptyFolder(WorkPath(folder, L"new"));
    folders.RemoveEmptyFolder(JoinPath(folder, kPatchWorkFolder));
}

}  // namespace

std::string SetupRecordAfterPatch(std::string_view record, const PatchPlan& plan) {
    // Line by line in UTF-16 units, as the file holds them: a line is kept or dropped whole, and a
    // unit no character has passes through as it was.
    std::u16string text;
    for (std::size_t i = 0; i + 1 < record.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(record[i]) |
                                             (static_cast<unsigned>(static_cast<unsigned char>(record[i + 1])) << 8)));
    }
    std::vector<std::u16string> removed;
    for (const auto& file : plan.removed) {
        removed.push_back(Utf16UnitsOf(file.path));
    }
    std::u16string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(u'\n', start);
        end = end == std::u16string::npos ? text.size() : end + 1;
        const auto line = std::u16string_view(text).substr(start, end - start);
        auto bare = line;
        while (!bare.empty() && (bare.back() == u'\n' || bare.back() == u'\r')) {
            bare.remove_suffix(1);
        }
        if (std::find(removed.begin(), removed.end(), bare) == removed.end()) {
            kept += line;
        }
        start = end;
    }
    if (!kept.empty() && kept.back() != u'\n') {
        kept += u"\r\n";
    }
    for (const auto& file : plan.added) {
        kept += Utf16UnitsOf(file.path) + u"\r\n";
    }
    std::string bytes;
    for (const char16_t unit : kept) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::wstring StagedPath(const std::wstring& folder, std::wstring_view path) {
    return JoinPath(WorkPath(folder, L"new"), std::wstring(path));
}

std::wstring KeptPath(const std::wstring& folder, std::wstring_view path) {
    return JoinPath(WorkPath(folder, L"old"), std::wstring(path));
}

PatchResult CheckStaged(HostServices& host, const std::wstring& folder, const PatchPlan& plan) {
    for (const auto* files : {&plan.changed, &plan.added}) {
        for (const auto& file : *files) {
            // One no longer waiting was moved in by an earlier run: it is checked where it is.
            const auto staged = StagedPath(folder, file.path);
            const auto found = Sha256Of(host, host.PathExists(staged) ? staged : JoinPath(folder, file.path));
            if (!found || *found != file.sha256) {
                return {PatchEnd::StagedWrong, file.path};
            }
        }
    }
    return {};
}

bool PatchWasInterrupted(HostServices& host, const std::wstring& folder) {
    return host.PathExists(WorkPath(folder, kJournalName));
}

PatchResult MoveStagedIn(HostServices& host, PatchFolders& folders, const std::wstring& folder, const PatchPlan& plan,
                         std::string_view toList) {
    // The journal first: from here on, a run that stops leaves the next one what to finish.
    const auto journal = WorkPath(folder, kJournalName);
    if (!host.PathExists(journal) &&
        (!folders.MakeFolder(JoinPath(folder, kPatchWorkFolder)) || !host.WriteNewFile(journal, "moving\r\n").succeeded)) {
        return {PatchEnd::Undone, kJournalName};
    }
    std::vector<Move> done;
    std::wstring stoppedAt;
    if (!MoveAll(host, folders, folder, plan, done, stoppedAt)) {
        // Back as it was, the last move first; what cannot go back is finished by the next run.
        for (auto move = done.rbegin(); move != done.rend(); ++move) {
            if (!host.MoveFileIfFree(move->to, move->from)) {
                return {PatchEnd::Unfinished, stoppedAt};
            }
        }
        static_cast<void>(host.RemoveFile(journal));
        return {PatchEnd::Undone, stoppedAt};
    }
    const auto list = JoinPath(folder, kFileListName);
    if (!WriteWhole(host, list, toList)) {
        return {PatchEnd::Unfinished, kFileListName};
    }
    const auto record = JoinPath(folder, kSetupRecordName);
    if (const auto bytes = host.ReadFileRange(record, 0, kLongestFileList)) {
        if (!WriteWhole(host, record, SetupRecordAfterPatch(*bytes, plan))) {
            return {PatchEnd::Unfinished, kSetupRecordName};
        }
    }
    // The new version is in: what it replaced goes, and the empty folders of what it dropped.
    ClearWorkFolder(host, folders, folder, plan);
    RemoveEmptyFoldersOf(folders, folder, plan.removed);
    return {};
}

}  // namespace velmora
