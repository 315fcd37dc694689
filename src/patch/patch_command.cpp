/*
 * Turns a "check" or "apply" command line into one exit code. Both lists are read and the engine's
 * lock is claimed before either command looks at the folder. "check" compares the installation
 * with the old list and moves nothing; "apply" verifies the staged files first and only then moves
 * them in. Paths worth showing go out through `say`.
 */
#include "patch/patch_command.h"

#include <optional>
#include <string>

#include "engine/engine_run.h"

namespace velmora {

std::uint32_t RunPatchCommand(HostServices& host, PatchFolders& folders, const std::vector<std::wstring_view>& arguments,
                              std::wstring& say) {
    // Five counts the program's own path: program, command, folder, old list, new list.
    if (arguments.size() != 5 || (arguments[1] != L"check" && arguments[1] != L"apply")) {
        return kPatchUsage;
    }
    const std::wstring folder(arguments[2]);
    const auto fromList = ReadFileListBytes(host, std::wstring(arguments[3]));
    const auto toList = ReadFileListBytes(host, std::wstring(arguments[4]));
    if (!fromList || !toList) {
        return kPatchUsage;
    }
    // The game must not run from the folder while its files change: its engine holds this lock.
    const auto lock = host.ClaimNamedLock(EngineRunLockName(host, folder));
    // The claim stays in this local until the function returns, so it spans the moves too.
    if (!lock) {
        return kPatchGameRunning;
    }
    const auto plan = PlanPatch(ParseFileList(*fromList), ParseFileList(*toList));
    if (arguments[1] == L"check") {
        // A run stopped among its moves is finished, not checked or built again: the folder is
        // half of each version, and what waits is already checked.
        if (PatchWasInterrupted(host, folder)) {
            return kPatchInterrupted;
        }
        const auto check = CheckBeforePatch(host, folder, *fromList, *toList);
        for (const auto& path : check.differing) {
            say += path + L"\n";
        }
        switch (check.verdict) {
            case PatchVerdict::Ready:
                return kPatchReady;
            case PatchVerdict::AlreadyNew:
                return kPatchAlreadyNew;
            case PatchVerdict::OtherVersion:
                return kPatchOtherVersion;
            case PatchVerdict::FilesDiffer:
                return kPatchFilesDiffer;
            case PatchVerdict::NoHashing:
                return kPatchNoHashing;
        }
        return kPatchUsage;
    }
    // An interrupted patch needs no branch of its own here: CheckStaged accepts files already
    // moved in, and MoveStagedIn skips them.
    if (const auto staged = CheckStaged(host, folder, plan); staged.end != PatchEnd::Applied) {
        say = staged.path;
        return kPatchStagedWrong;
    }
    // The new list goes in as its raw bytes, because CheckBeforePatch later recognises the version
    // by comparing the installed list byte for byte.
    const auto moved = MoveStagedIn(host, folders, folder, plan, *toList);
    say = moved.path;
    switch (moved.end) {
        case PatchEnd::Applied:
            return kPatchReady;
        case PatchEnd::StagedWrong:
            return kPatchStagedWrong;
        case PatchEnd::Undone:
            return kPatchUndone;
        case PatchEnd::Unfinished:
            return kPatchUnfinished;
    }
    return kPatchUsage;
}

}  // namespace velmora
