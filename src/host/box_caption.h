#pragma once

// A box's caption: the game's name, and after it the area that speaks ("Velmora - Motor",
// "La Sombra del Ñandú - Motor"); the bare name where no area is named.

#include <string>
#include <string_view>

#include "host/host_services.h"

namespace velmora {

[[nodiscard]] inline std::wstring BoxCaption(HostServices& host, std::wstring_view area) {
    std::wstring caption = host.ProductName();
    if (!area.empty()) {
        caption += L" - ";
        caption += area;
    }
    return caption;
}

}  // namespace velmora
