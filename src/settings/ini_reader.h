#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/host_services.h"

namespace velmora {

// The value of the first entry of `key` in the settings file at `path`, or a copy
// of `defaultValue` when the file cannot be read or holds no such entry.
// Opens, scans and closes the file on every call.
[[nodiscard]] std::wstring ReadIniValue(HostServices& host, const std::wstring& path, std::wstring_view key,
                                        std::wstring_view defaultValue);

// One line's entry as the game reads it, the key and the value as views into the line: none for
// a blank line, a comment or a line without "=". A NUL ends the line.
struct IniEntry {
    std::string_view key;
    std::string_view value;
};
[[nodiscard]] std::optional<IniEntry> ParseIniLine(std::string_view line);

// Whether a key of the file is `key`, as the game compares them (A to Z fold, nothing else).
[[nodiscard]] bool IniKeyMatches(std::string_view fileKey, std::wstring_view key);

// The same lookup over an already open stream; none when no entry matches.
[[nodiscard]] std::optional<std::wstring> FindIniValue(ByteStream& stream, std::wstring_view key);

// The same over bytes already read: a file the settings windows hold, or one they are about to write.
[[nodiscard]] std::optional<std::wstring> FindIniValueIn(std::string_view bytes, std::wstring_view key);

}  // namespace velmora
