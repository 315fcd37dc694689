#include "settings/utf16_layout.h"

#include <algorithm>

namespace velmora {
namespace {

// Enough of the file to tell, and little enough to look at on every read.
constexpr std::size_t kLookedAtBytes = 4096;

}  // namespace

std::optional<Utf16Layout> Utf16LayoutOf(std::string_view bytes) noexcept {
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        return Utf16Layout{true, 2};
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        return Utf16Layout{false, 2};
    }
    // Without a mark: NUL in most of the code units' high bytes, and hardly any in their low ones.
    const std::size_t units = std::min(bytes.size(), kLookedAtBytes) / 2;
    if (units == 0) {
        return std::nullopt;
    }
    std::size_t evenNuls = 0;
    std::size_t oddNuls = 0;
    for (std::size_t unit = 0; unit < units; ++unit) {
        evenNuls += bytes[2 * unit] == '\0' ? 1U : 0U;
        oddNuls += bytes[2 * unit + 1] == '\0' ? 1U : 0U;
    }
    if (oddNuls * 2 > units && evenNuls * 4 < units) {
        return Utf16Layout{true, 0};
    }
    if (evenNuls * 2 > units && oddNuls * 4 < units) {
        return Utf16Layout{false, 0};
    }
    return std::nullopt;
}

}  // namespace velmora
