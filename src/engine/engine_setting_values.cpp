// What the engine gets of a settings file's bytes: in a file of its own, as only a report told from
// bytes (the Python window's, through the rulebook) needs it.
#include "engine/engine_environment.h"
#include "engine/engine_environment_plan.h"
#include "settings/ini_reader.h"

namespace velmora {

using engine_plan::FrameLimitOf;
using engine_plan::kEngineEnvironmentPlan;
using engine_plan::RowSource;

std::vector<std::pair<std::wstring, std::wstring>> EngineSettingValuesIn(std::string_view settings) {
    std::vector<std::pair<std::wstring, std::wstring>> values;
    for (const auto& row : kEngineEnvironmentPlan) {
        if (row.source == RowSource::Setting || row.source == RowSource::FrameLimit) {
            auto value = FindIniValueIn(settings, row.text).value_or(row.fallback);
            values.emplace_back(row.variable, row.source == RowSource::FrameLimit ? FrameLimitOf(value) : value);
        }
    }
    return values;
}

}  // namespace velmora
