#pragma once

#include <string>
#include <vector>

#include "host/host_services.h"

namespace velmora {

inline constexpr wchar_t kStartFailureCaption[] = L"Velmora - Error de inicio";

[[nodiscard]] std::wstring StartFailureText(const std::wstring& enginePath, std::uint32_t error);

// Starts the engine hidden with its output in the run log beside the program,
// waits for it and returns its exit code; 1 after the error box when it cannot start.
[[nodiscard]] ExitCode RunEngine(HostServices& host, const std::wstring& commandLine,
                                 const std::wstring& executableDirectory, const std::wstring& enginePath);

// The whole run in Engine mode.
[[nodiscard]] ExitCode RunEngineMode(HostServices& host, const std::wstring& executableDirectory,
                                     const std::vector<std::wstring>& passThrough, ArgumentVector arguments);

}  // namespace velmora
