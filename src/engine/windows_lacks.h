#pragma once

// What the player's Windows lacks, in the player's words: each missing DLL with the package it
// comes with (the Visual C++ runtimes, DirectX's June 2010 parts, the graphics driver, PhysX,
// OpenAL) and what to do; a DLL of no known package named as neither the game's nor Windows'.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/missing_dlls.h"

namespace velmora {

// The package a DLL comes with, as its maker names it, and what a player does to get it.
struct RuntimePackage {
    std::wstring name;      // "Microsoft Visual C++ 2015-2022 Redistributable (x64)"
    std::wstring whatToDo;  // "Instálalo desde la página de Microsoft y vuelve a jugar."
    bool driver = false;    // it is the graphics card's driver, not a package to install by name
};

// The key of the package `dll` comes with ("vc2015", "directx"), or none.
[[nodiscard]] std::optional<std::wstring_view> PackageKeyOf(std::wstring_view dll);
// The package of `dll` for an engine of `machine`, or none.
[[nodiscard]] std::optional<RuntimePackage> PackageOf(std::wstring_view dll, std::uint16_t machine);

// The box's words for `found` (empty when it lacks nothing), one paragraph a package or a DLL.
// Paths inside `gameFolder` are named from it ("bin\\motor.dll").
[[nodiscard]] std::wstring WhatWindowsLacksText(const EngineLacks& found, const std::wstring& gameFolder);
// The same as one line, for an outcome line: its paragraphs one after another.
[[nodiscard]] std::wstring WhatWindowsLacksLine(const EngineLacks& found, const std::wstring& gameFolder);

}  // namespace velmora
