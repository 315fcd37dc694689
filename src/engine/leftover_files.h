#pragma once

// What a version no longer has: a file in one of the game's own folders that the list does not
// name, left there by an update unpacked over an older version. The engine may take it for its
// own ("nivel con formato antiguo"), so both checks name it.

#include <string>
#include <string_view>
#include <vector>

#include "engine/installation_check.h"
#include "host/host_services.h"

namespace velmora {

// Whether a file at `path` (relative to the game's folder, "\" between its parts) is one a game
// folder gets while it is played: the player's own (olm.ini, the run logs, the record of runs,
// user\, the window's error log), crash dumps, the program's run-time files and the setup's.
[[nodiscard]] bool IsRunTimeFile(std::wstring_view path);

// The game's own folders: the top one and each that holds a file of the list, relative to the
// game's ("" for it).
[[nodiscard]] std::vector<std::wstring> GameFoldersOf(const std::vector<ListedFile>& files);

// Each of `relatives` (folders relative to the game's, "" for its own) as it is listed now; a
// folder that cannot be listed is left out.
[[nodiscard]] std::vector<ListedFolder> ListGameFolders(HostServices& host, const std::wstring& folder,
                                                        std::vector<std::wstring> relatives);

// An entry's path relative to the game's folder, from its folder's ("" for the game's own).
[[nodiscard]] std::wstring PathInGame(std::wstring_view folder, std::wstring_view name);

// Of the game's own folders as listed, the files the list does not name that are no run-time file
// (never a folder or a link), in the order of their paths, as problems of their own.
[[nodiscard]] std::vector<ListedFileProblem> LeftoverFiles(const std::vector<ListedFile>& files,
                                                           const std::vector<ListedFolder>& listed);

// The same, listing the folders; a folder that cannot be listed names nothing.
[[nodiscard]] std::vector<ListedFileProblem> FindLeftoverFiles(HostServices& host, const std::wstring& folder,
                                                               const std::vector<ListedFile>& files);

}  // namespace velmora
