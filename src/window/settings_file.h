#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_services.h"

namespace velmora {

// How a file's first bytes keep the game from reading all of it: saved as UTF-16, or with a UTF-8
// mark in front of a setting of the first line (before anything else it costs nothing).
enum class FileProblem { None, Utf16, Bom };
[[nodiscard]] FileProblem ProblemOf(std::string_view bytes);

// The key of the first line's entry, which a UTF-8 BOM in front of it hides from the game; none
// when the file has no BOM or its first line is no entry.
[[nodiscard]] std::optional<std::wstring> KeyHiddenByBom(std::string_view bytes);

// The same settings as bytes the game reads: UTF-16 becomes UTF-8 without a BOM, its line ends as
// they were; a UTF-8 BOM goes. None for UTF-16 that does not decode.
[[nodiscard]] std::optional<std::string> ConvertedSettings(std::string_view bytes);

// The most of a settings file the window holds to show and rewrite: far beyond any the game ships
// or a player writes. The game itself reads a file of any size.
inline constexpr std::size_t kLargestSettingsFile = std::size_t{16} * 1024 * 1024;

// olm.ini as it is on the disk now.
struct SettingsFileContent {
    std::string bytes;     // empty for a missing, unreadable or too big file
    bool exists = false;   // a file is there (readable or not)
    bool readable = true;  // false: there, but it could not be read
    bool tooBig = false;   // there and readable, but larger than kLargestSettingsFile
};
[[nodiscard]] SettingsFileContent ReadSettingsFile(HostServices& host, const std::wstring& path);

// A save that did not happen: what the player reads and the system's error number, if any.
struct SaveFailure {
    std::wstring message;
    std::uint32_t systemError = 0;
};

// Replaces the file with these bytes in one step: a new file beside it, on the disk, then moved
// over it, waited for a second while another program holds it for a moment. A failure leaves the
// file as it was and no new file behind.
[[nodiscard]] std::optional<SaveFailure> WriteSettingsFile(HostServices& host, const std::wstring& path,
                                                           std::string_view bytes);

}  // namespace velmora
