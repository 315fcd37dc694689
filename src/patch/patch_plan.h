#pragma once

// A patch from one version of the game to the next: what it changes, adds and removes, from the
// two versions' lists of files, and the check before it touches anything.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/installation_check.h"
#include "host/host_services.h"

namespace velmora {

struct PatchPlan {
    std::vector<ListedFile> changed;  // in both lists with other contents: the new version's entry
    std::vector<ListedFile> added;    // in the new list only
    std::vector<ListedFile> removed;  // in the old list only: its entry there
};

// Paths compare as Windows compares them, letters A to Z of either case alike.
[[nodiscard]] PatchPlan PlanPatch(const FileList& from, const FileList& to);

enum class PatchVerdict {
    Ready,         // the installation is the old version, and every file the patch touches is its own
    AlreadyNew,    // it is the new version already: nothing to do
    OtherVersion,  // its list of files is neither version's (or it has none)
    FilesDiffer,   // a file the patch changes or removes is not the old version's
    NoHashing,     // the system computes no SHA-256
};

struct PatchCheck {
    PatchVerdict verdict = PatchVerdict::Ready;
    std::vector<std::wstring> differing;  // with FilesDiffer: the files, missing or changed
};

// Before anything changes. Only the files the patch changes or removes are hashed: the rest of
// the game may be gigabytes the patch never touches.
[[nodiscard]] PatchCheck CheckBeforePatch(HostServices& host, const std::wstring& folder, std::string_view fromList,
                                          std::string_view toList);

// A file's SHA-256 as the lists write it; none where it cannot be read or hashed.
[[nodiscard]] std::optional<std::string> Sha256Of(HostServices& host, const std::wstring& path);

}  // namespace velmora
