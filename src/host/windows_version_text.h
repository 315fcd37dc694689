#pragma once

// Windows' version as a report says it: "Windows 10.0, compilación 19045".

#include <cstdint>
#include <string>

#include "host/decimal_text.h"

namespace velmora {

inline constexpr wchar_t kUnknownWindowsVersionText[] = L"Windows (no se pudo saber la versión)";

[[nodiscard]] inline std::wstring WindowsVersionTextOf(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
    return L"Windows " + DecimalText(major) + L"." + DecimalText(minor) + L", compilación " + DecimalText(build);
}

}  // namespace velmora
