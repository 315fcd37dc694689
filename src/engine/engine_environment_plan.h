#pragma once

// The engine's environment as a plan: each variable, where its value comes from, in the order it
// is applied. Shared by the engine's start and the report's reading of the settings.

#include <array>
#include <string>

namespace velmora::engine_plan {

// Where each environment row takes its value from.
enum class RowSource {
    SearchPath,  // the bin folder and the previous PATH
    Fixed,       // `text` as it stands
    PathBeside,  // the file or folder `text` in the executable folder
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
inline constexpr std::array<EnvironmentRow, 23> kEngineEnvironmentPlan = {{
    {L"PATH", RowSource::SearchPath, L";C:\\msys64\\clang64\\bin;", nullptr},
    {L"KEST_CONFIG", RowSource::PathBeside, L"olm.ini", nullptr},
    {L"KEST_UPSCALER", RowSource::Fixed, L"off", nullptr},
    {L"KEST_FSR1", RowSource::Fixed, L"0", nullptr},
    {L"KEST_RCAS", RowSource::Setting, L"rcas", L"1"},
    {L"KEST_ANISOTROPY", RowSource::Setting, L"anisotropy", L"8"},
    {L"KEST_FRAMES_AHEAD", RowSource::Setting, L"frames_queued", L"1"},
    {L"KEST_ASYNC_SHADERS", RowSource::Setting, L"async_shaders", L"1"},
    {L"KEST_FPS_LIMIT", RowSource::FrameLimit, L"fps_limit", L"60"},
    {L"KEST_VBLANK_HZ", RowSource::Fixed, L"60", nullptr},
    {L"KEST_ENGINE_FPS", RowSource::Fixed, L"60", nullptr},
    {L"KEST_GPU_USER_DIR", RowSource::PathBeside, L"user", nullptr},
    {L"KEST_FULLSCREEN", RowSource::Removed, nullptr, nullptr},
    {L"KEST_RENDER_RES", RowSource::Removed, nullptr, nullptr},
    {L"KEST_INTERNAL_WIDTH", RowSource::Removed, nullptr, nullptr},
    {L"KEST_INTERNAL_HEIGHT", RowSource::Removed, nullptr, nullptr},
    {L"KEST_VK_RECORD_THREAD", RowSource::Fixed, L"0", nullptr},
    {L"KEST_PRESENT_THREAD", RowSource::Fixed, L"0", nullptr},
    {L"KEST_DRAW_PIPE", RowSource::Fixed, L"0", nullptr},
    {L"KEST_PREP_WORKERS", RowSource::Fixed, L"0", nullptr},
    {L"__GL_THREADED_OPTIMIZATIONS", RowSource::Fixed, L"0", nullptr},
    {L"DISABLE_LAYER_AMD_SWITCHABLE_GRAPHICS_1", RowSource::Fixed, L"1", nullptr},
    {L"VK_LOADER_DISABLE_INST_EXT_FILTER", RowSource::Fixed, L"0", nullptr},
}};

[[nodiscard]] inline std::wstring FrameLimitOf(const std::wstring& value) {
    return (value == L"30" || value == L"60") ? value : std::wstring(L"60");
}

}  // namespace velmora::engine_plan
