#pragma once

// The lists that cross the rulebook's C interface as lines, read back into the core's own types:
// a check's problems ("M <path>" missing, "C <path>" changed, "S <path>" left over), whom a report must not name
// ("P <a spelling of the profile folder>", "A <account>", "C <computer>") and settings' values
// ("<key>=<value>", the value as the file has it, "=" and all). A line of any other form is passed over.

#include <string_view>
#include <vector>

#include "engine/installation_check.h"
#include "window/report_privacy.h"
#include "window/settings_window_model.h"

namespace velmora::rulebook {

[[nodiscard]] std::vector<ListedFileProblem> ProblemsOf(std::string_view lines);
[[nodiscard]] PlayerNames PlayerNamesOf(std::string_view lines);
// Folders as the caller listed them: a line an entry, its folder (relative to the game's, "" for
// it), a tab, its name, a tab, and "f" for a file, "d" for a folder or "l" for a link; a line of
// another form is passed over.
[[nodiscard]] std::vector<ListedFolder> ListingOf(std::string_view lines);
[[nodiscard]] std::vector<SettingValue> SettingValuesOf(std::string_view lines);

}  // namespace velmora::rulebook
