#pragma once

// What a report must not tell whoever reads it: the player's account, in the profile folder's path
// however a program wrote it, and the account's and the computer's names standing alone.

#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct PlayerNames {
    // The profile folder in each spelling Windows gives it: its long path and its 8.3 short path.
    std::vector<std::wstring> profileSpellings;
    std::optional<std::wstring> accountName;
    std::optional<std::wstring> computerName;
};

// `text` with every spelling of the profile folder as %USERPROFILE%, only where it is the whole
// folder's name (C:\Users\Ana never turns C:\Users\Anabel into "%USERPROFILE%bel"): in any letter
// case, with "\", "/" or "\\" between its parts, behind "\\?\" or "file:///", with %XX for a
// character a web address encodes. Then the account's and the computer's names standing alone
// (no letter or digit beside them) as %USERNAME% and %COMPUTERNAME%; names shorter than two
// characters only inside the profile's path, as a letter alone stands in any sentence.
[[nodiscard]] std::wstring WithoutPlayerNames(std::wstring text, const PlayerNames& names);

}  // namespace velmora
