#pragma once

// The patch program's helper (olm_patch.exe), run by the patch program with the game's folder and
// the two versions' lists of files: "check" before anything is built, "apply" once the new files
// wait in the work folder. Its exit code says how it went; a player reads the patch program's
// words, never this program's.

#include <cstdint>

#include "host/host_services.h"
#include "patch/patch_apply.h"

namespace velmora {

// The exit codes the patch program reads (docs/studios.md lists them for a silent run).
enum PatchExit : std::uint32_t {
    kPatchReady = 0,         // check: go on; apply: the installation is the new version
    kPatchAlreadyNew = 10,   // it is the new version already
    kPatchOtherVersion = 11, // not the old version: the full setup of the new one is the way
    kPatchFilesDiffer = 12,  // a file the patch touches is not the old version's (named on standard output)
    kPatchNoHashing = 13,    // the system computes no SHA-256
    kPatchGameRunning = 14,  // the game runs from this folder: it must be closed first
    kPatchInterrupted = 15,  // an earlier run stopped among its moves: "apply" finishes it, nothing is built
    kPatchStagedWrong = 20,  // a file built for the new version is not the new list's: nothing changed
    kPatchUndone = 21,       // a move failed (a file in use): everything was put back
    kPatchUnfinished = 22,   // stopped among the moves: the next run of the patch finishes them
    kPatchUsage = 30,        // arguments or lists it cannot read
};

// `arguments` as the command line gave them, the program's own path first:
//   check <game folder> <old list> <new list>
//   apply <game folder> <old list> <new list>
// What a check found differing goes to `say`, a path a line.
[[nodiscard]] std::uint32_t RunPatchCommand(HostServices& host, PatchFolders& folders,
                                            const std::vector<std::wstring_view>& arguments, std::wstring& say);

}  // namespace velmora
