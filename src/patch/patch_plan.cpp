/*
 * Works out what separates two versions from their lists of files, and checks an installation
 * against the old one by hashing. PlanPatch touches no disk. CheckBeforePatch identifies the
 * installed version by its list first, then plans, then hashes only the planned files.
 */
#include "patch/patch_plan.h"

#include <algorithm>
#include <utility>

#include "host/ascii_case.h"
#include "host/folder_path.h"

namespace velmora {
namespace {

// A list's files by their folded paths, sorted once and found by halves: a game holds thousands.
class ByPath {
public:
    // The index points into the caller's vector, which must outlive it and not be resized
    // meanwhile.
    explicit ByPath(const std::vector<ListedFile>& files) {
        for (const auto& file : files) {
            index_.emplace_back(FoldedAscii(file.path), &file);
        }
        std::sort(index_.begin(), index_.end());
    }
    [[nodiscard]] const ListedFile* Find(const std::wstring& path) const {
        const auto folded = FoldedAscii(path);
        const auto found = std::lower_bound(index_.begin(), index_.end(), folded,
                                            [](const auto& entry, const std::wstring& key) { return entry.first < key; });
        // lower_bound stops at the first entry not below the key, which may be another path, so
        // equality is tested too.
        return found != index_.end() && found->first == folded ? found->second : nullptr;
    }

private:
    std::vector<std::pair<std::wstring, const ListedFile*>> index_;
};

}  // namespace

PatchPlan PlanPatch(const FileList& from, const FileList& to) {
    PatchPlan plan;
    const ByPath old(from.files);
    const ByPath after(to.files);
    for (const auto& file : to.files) {
        const auto* before = old.Find(file.path);
        if (before == nullptr) {
            plan.added.push_back(file);
        } else if (before->sha256 != file.sha256 || before->size != file.size) {
            plan.changed.push_back(file);
        }
    }
    for (const auto& file : from.files) {
        if (after.Find(file.path) == nullptr) {
            plan.removed.push_back(file);
        }
    }
    return plan;
}

std::optional<std::string> Sha256Of(HostServices& host, const std::wstring& path) {
    const auto stream = host.OpenFileForReading(path);
    auto digest = host.NewSha256();
    if (!stream || !digest) {
        return std::nullopt;
    }
    // Reading in pieces of 1 MiB keeps memory use the same however large the file is; a read of
    // zero bytes ends the loop.
    std::vector<char> buffer(1024 * 1024);
    while (const auto got = stream->Read(buffer.data(), buffer.size())) {
        digest->Add(buffer.data(), got);
    }
    return digest->Finish();
}

PatchCheck CheckBeforePatch(HostServices& host, const std::wstring& folder, std::string_view fromList,
                            std::string_view toList) {
    // A list longer than any game's is no version's: it compares equal to neither.
    const auto installed = ReadFileListBytes(host, JoinPath(folder, kFileListName));
    // Tested before the old list, so two identical lists give AlreadyNew and not an empty patch.
    if (installed && *installed == toList) {
        return {PatchVerdict::AlreadyNew, {}};
    }
    if (!installed || *installed != fromList) {
        return {PatchVerdict::OtherVersion, {}};
    }
    const auto from = ParseFileList(fromList);
    const auto plan = PlanPatch(from, ParseFileList(toList));
    PatchCheck check;
    const ByPath old(from.files);
    std::vector<std::pair<const ListedFile*, bool>> touched;  // and whether it may be gone already
    for (const auto& file : plan.changed) {
        // plan.changed carries the new version's hash, but the file on disk should still have the
        // old one, so the old entry is looked up. It is never null: a path counts as changed only
        // when the old list has it.
        touched.emplace_back(old.Find(file.path), false);
    }
    for (const auto& file : plan.removed) {
        touched.emplace_back(&file, true);
    }
    // Asked once up front; otherwise each touched file would fail to hash and be reported as
    // differing. A patch that touches no old file needs no hashing here.
    if (!touched.empty() && !host.NewSha256()) {
        return {PatchVerdict::NoHashing, {}};
    }
    for (const auto& [file, mayBeGone] : touched) {
        // A file the patch removes that is gone already is no harm; one it changes must be there.
        const auto path = JoinPath(folder, file->path);
        if (mayBeGone && !host.PathExists(path)) {
            continue;
        }
        const auto found = Sha256Of(host, path);
        // A file that is missing or cannot be read counts as differing.
        if (!found || *found != file->sha256) {
            check.differing.push_back(file->path);
        }
    }
    check.verdict = check.differing.empty() ? PatchVerdict::Ready : PatchVerdict::FilesDiffer;
    return check;
}

}  // namespace velmora
