#pragma once

// What a game ships for the whole machine (its prerequisites folder): which of them brings what
// the player's Windows lacks, running its installer with Windows' permission prompt, and how it
// ended in the player's words. The setup installs them where Windows lacks them; this is the
// "Instalar ahora" of a game that could not start, for a player who skipped it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/missing_dlls.h"
#include "host/host_services.h"

namespace velmora {

struct Prerequisite {
    std::wstring key;        // the package's ("vc2015", "directx") or the studio's own
    std::wstring name;       // as the player reads it
    std::wstring installer;  // from the prerequisites folder ("vc_redist.x64.exe", "DirectX\\DXSETUP.exe")
    std::wstring arguments;
    std::vector<std::wstring> dlls;  // what it brings besides its package's DLLs, lower case
};

// "<game>\prerequisites", and the list in it.
[[nodiscard]] std::wstring PrerequisitesFolder(const std::wstring& gameFolder);
[[nodiscard]] std::wstring PrerequisitesListPath(const std::wstring& gameFolder);

// A list is a few hundred bytes: no more than this is ever read of one.
inline constexpr std::size_t kLargestPrerequisitesList = 64 * 1024;

// The prerequisites a list names (UTF-8, a "[key]" line and "setting=value" lines each), in its
// order. One whose installer would lie outside the prerequisites folder, or is no program, is not
// taken: the list is a file of the game's that anything may have changed.
[[nodiscard]] std::vector<Prerequisite> ReadPrerequisites(std::string_view bytes);
// The game's list, read through the host; none when it has none.
[[nodiscard]] std::vector<Prerequisite> ReadGamePrerequisites(HostServices& host, const std::wstring& gameFolder);

// The first of `shipped` that brings a DLL of `found` the player's Windows lacks (missing, or of
// another version); none when the game ships nothing for them.
[[nodiscard]] std::optional<Prerequisite> PrerequisiteFor(const EngineLacks& found,
                                                          const std::vector<Prerequisite>& shipped);

// How an installer run with Windows' permission prompt ended, as the player is told.
enum class PrerequisiteEnd { Installed, Restart, Failed };
[[nodiscard]] PrerequisiteEnd PrerequisiteEndOf(const PermittedRun& run) noexcept;
// "«Microsoft Visual C++ 2015-2022 Redistributable (x64)» se ha instalado."
[[nodiscard]] std::wstring PrerequisiteResultText(const Prerequisite& prerequisite, const PermittedRun& run);

// Runs its installer from the game's prerequisites folder with Windows' permission prompt.
[[nodiscard]] PermittedRun InstallPrerequisite(HostServices& host, const std::wstring& gameFolder,
                                               const Prerequisite& prerequisite);

// What a box asks: "El juego trae el instalador de «…». ¿Quieres instalarlo ahora? …".
[[nodiscard]] std::wstring PrerequisiteOfferText(const Prerequisite& prerequisite);
// What a settings window says beside its "Instalar ahora", and while the installer runs.
[[nodiscard]] std::wstring PrerequisiteNoticeText(const Prerequisite& prerequisite);
[[nodiscard]] std::wstring PrerequisiteInstallingText(const Prerequisite& prerequisite);
// How it ended and what the player does next: "… se ha instalado. Ya puedes volver a jugar."
[[nodiscard]] std::wstring PrerequisiteAfterwardsText(const Prerequisite& prerequisite, const PermittedRun& run);
// The box's button, with its access key (the settings windows' is kInstallNowText).
inline constexpr wchar_t kInstallNowButton[] = L"&Instalar ahora";

}  // namespace velmora
