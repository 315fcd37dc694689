// The settings a window offers: each default is what the engine gets without olm.ini, and each
// offered list holds its default.
#include "settings/setting_choices.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_environment.h"
#include "fake_host_services.h"

namespace velmora {
namespace {

// The fake has no files, so PrepareEngineEnvironment can only fill in defaults. Those values are
// then compared with the defaults in SettingChoices, which keeps the two from drifting apart.
TEST(SettingChoices, EachDefaultIsWhatTheEngineGetsWithoutASettingsFile) {
    testing::FakeHostServices host;
    PrepareEngineEnvironment(host, L"C:\\Juegos\\Velmora");
    // Pairs each setting's key with the variable that carries it to the engine. A setting added to
    // SettingChoices needs a row here too, or the ASSERT below stops the test.
    const std::pair<const wchar_t*, const wchar_t*> variables[] = {{L"fps_limit", L"KEST_FPS_LIMIT"},
                                                                   {L"anisotropy", L"KEST_ANISOTROPY"},
                                                                   {L"rcas", L"KEST_RCAS"},
                                                                   {L"frames_queued", L"KEST_FRAMES_AHEAD"},
                                                                   {L"async_shaders", L"KEST_ASYNC_SHADERS"}};
    for (const auto& choice : SettingChoices()) {
        SCOPED_TRACE(std::wstring(choice.key));
        const wchar_t* variable = nullptr;
        for (const auto& [key, name] : variables) {
            if (std::wstring(key) == choice.key) {
                variable = name;
            }
        }
        ASSERT_NE(variable, nullptr) << "a setting the engine does not read";
        EXPECT_EQ(host.environment[variable], choice.defaultValue);
        bool offered = false;
        for (std::size_t i = 0; i < choice.offeredCount; ++i) {
            // Making one side a std::wstring compares the characters, not the addresses of two
            // literals.
            offered = offered || std::wstring(choice.offered[i]) == choice.defaultValue;
        }
        EXPECT_TRUE(offered) << "the default is one of the values offered";
    }
}

}  // namespace
}  // namespace velmora
