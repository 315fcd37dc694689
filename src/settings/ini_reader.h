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

// The same lookup over an already open stream; none when no entry matches.
[[nodiscard]] std::optional<std::wstring> FindIniValue(ByteStream& stream, std::wstring_view key);

}  // namespace velmora
