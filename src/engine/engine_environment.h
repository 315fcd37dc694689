#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_services.h"

namespace velmora {

inline constexpr wchar_t kNoEngineText[] = L"No se encontro bin\\olm_engine.exe ni olm.exe.";
// The area of the engine's boxes' caption: "<game> - Motor" (BoxCaption).
inline constexpr wchar_t kEngineArea[] = L"Motor";

// Where the engine may be, in the order it is looked for: bin\olm_engine.exe, then olm.exe.
[[nodiscard]] std::array<std::wstring, 2> EngineCandidates(const std::wstring& executableDirectory);

// The engine in the bin folder, else the one beside the program; none when neither is there.
// A candidate that is the running program itself (`programPath`, under whatever name) is
// no engine: started, it would start itself again without end.
[[nodiscard]] std::optional<std::wstring> LocateEngine(HostServices& host, const std::wstring& executableDirectory,
                                                       const std::wstring& programPath);

// The game's bin folder: the engine's DLL directory.
[[nodiscard]] std::wstring BinDirectoryOf(const std::wstring& executableDirectory);

// olm.ini beside the program: the settings the engine is started with.
[[nodiscard]] std::wstring SettingsFileOf(const std::wstring& executableDirectory);

// The five variables the settings give the engine, each as the engine would get it now, in the
// plan's order ("KEST_RCAS", "1"): for a support report.
[[nodiscard]] std::vector<std::pair<std::wstring, std::wstring>> EngineSettingValues(
    HostServices& host, const std::wstring& executableDirectory);

// The same from a settings file's bytes, read as the engine reads them.
[[nodiscard]] std::vector<std::pair<std::wstring, std::wstring>> EngineSettingValuesIn(std::string_view settings);

// Points the DLL search at the bin folder and applies the plan to this process's
// environment, which the engine inherits.
void PrepareEngineEnvironment(HostServices& host, const std::wstring& executableDirectory);

}  // namespace velmora
