#pragma once

#include "host/host_services.h"

namespace velmora {

inline constexpr wchar_t kNoModulePathText[] = L"Error obteniendo la ruta del ejecutable.";
// Its caption is the bare game name (BoxCaption with no area).

// One start of the program, from console attach to the exit code.
[[nodiscard]] ExitCode RunProgram(HostServices& host);

}  // namespace velmora
