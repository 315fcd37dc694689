#pragma once

#include <array>
#include <cstddef>

namespace velmora {

// One of the five settings of olm.ini as both settings windows offer it (the Python window
// through the rulebook).
struct SettingChoice {
    const wchar_t* key;
    const wchar_t* label;         // what a window and a screen reader call it
    const wchar_t* defaultValue;  // what the game takes without the key
    std::array<const wchar_t*, 5> offered;
    std::size_t offeredCount;
    const wchar_t* explanation;  // what it changes for the player, in one sentence
};

// The five settings, in the order a window shows them.
[[nodiscard]] const std::array<SettingChoice, 5>& SettingChoices() noexcept;

}  // namespace velmora
