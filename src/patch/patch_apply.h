#pragma once

// Applying a patch without ever leaving half of it: every new and patched file is built beside
// the installation first (in kPatchWorkFolder, on the same disk, so that moving it in is a
// rename), each is checked against the new list, and only then are they moved in, the files they
// replace kept until the end. A journal says the moves have begun: a run stopped among them (a
// crash, a power cut, a program ended) is finished by the next run of the same patch.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host_services.h"
#include "patch/patch_plan.h"

namespace velmora {

// What a patch needs of folders besides the host's files.
class PatchFolders {
public:
    virtual ~PatchFolders() = default;
    // Makes a folder whose parent is there; true when it is there afterwards.
    [[nodiscard]] virtual bool MakeFolder(const std::wstring& path) = 0;
    // Removes a folder that is empty; false when it is not, or is not there.
    virtual bool RemoveEmptyFolder(const std::wstring& path) = 0;
};

// In the game's folder: `new\` holds the files built for the new version, `old\` those they
// replace, while the moves run; `journal.txt` says they have begun.
inline constexpr wchar_t kPatchWorkFolder[] = L".olm_patch";

// Where a file of the plan is built before it is moved in, and where the one it replaces waits.
[[nodiscard]] std::wstring StagedPath(const std::wstring& folder, std::wstring_view path);
[[nodiscard]] std::wstring KeptPath(const std::wstring& folder, std::wstring_view path);

enum class PatchEnd {
    Applied,       // the installation is the new version
    StagedWrong,   // a file built for the new version is missing or not the new list's: nothing moved
    Undone,        // a move failed (a file in use): every move was undone, the installation is as it was
    Unfinished,    // a move failed and could not be undone: the next run finishes it
};

struct PatchResult {
    PatchEnd end = PatchEnd::Applied;
    std::wstring path;  // the file it stopped at, where it stopped
};

// The setup's record of installed files (UTF-16 text, a path a line, as the setup wrote it, or
// changed by anybody since) once the patch is in: its removed files taken out, its new ones added,
// every other line kept as it is.
[[nodiscard]] std::string SetupRecordAfterPatch(std::string_view record, const PatchPlan& plan);

// Checks every file built for the new version (`new\`) against the new list; one an earlier,
// stopped run moved in already is checked where it is now.
[[nodiscard]] PatchResult CheckStaged(HostServices& host, const std::wstring& folder, const PatchPlan& plan);

// Moves the checked files in, the replaced and removed ones out, writes the new list (`toList`)
// and the setup's record of installed files where there is one, and clears the work folder.
[[nodiscard]] PatchResult MoveStagedIn(HostServices& host, PatchFolders& folders, const std::wstring& folder,
                                       const PatchPlan& plan, std::string_view toList);

// Whether an earlier run of a patch began its moves and did not end them.
[[nodiscard]] bool PatchWasInterrupted(HostServices& host, const std::wstring& folder);

}  // namespace velmora
