#pragma once

#include <optional>
#include <span>
#include <string>

#include "host/host_services.h"

namespace velmora {

inline constexpr wchar_t kNoEngineText[] = L"No se encontro bin\\olm_engine.exe ni olm.exe.";
inline constexpr wchar_t kNoEngineCaption[] = L"Velmora - Motor";

// Where each environment row takes its value from.
enum class RowSource {
    SearchPath,  // the bin folder and the previous PATH
    Fixed,       // `text` as it stands
    PathBeside,  // the executable folder followed by `text`
    Setting,     // the setting named `text`, or `fallback`
    FrameLimit,  // like Setting, but only "30" or "60" pass
    Removed,     // the variable is taken away
};

struct EnvironmentRow {
    const wchar_t* variable;
    RowSource source;
    const wchar_t* text;
    const wchar_t* fallback;
};

// The engine's configuration, applied in this order.
[[nodiscard]] std::span<const EnvironmentRow> EngineEnvironmentPlan();

[[nodiscard]] std::wstring BinDirectoryOf(const std::wstring& executableDirectory);
[[nodiscard]] std::wstring SettingsFileOf(const std::wstring& executableDirectory);

// The engine in the bin folder, else the one beside the program; none when neither is there.
[[nodiscard]] std::optional<std::wstring> LocateEngine(HostServices& host, const std::wstring& executableDirectory);

// Points the DLL search at the bin folder and applies the plan to this process's
// environment, which the engine inherits.
void PrepareEngineEnvironment(HostServices& host, const std::wstring& executableDirectory);

}  // namespace velmora
