/*
 * Checks how the engine program is found and which environment it is given, using a fake host
 * whose files, file identities and variables are plain containers and whose calls are recorded.
 * LocateEngine turns the installation folder into the path of an engine or into nothing, passing
 * over a candidate that is the running program itself. PrepareEngineEnvironment applies a fixed
 * plan of variables, five of which take their value from olm.ini when it has one. The recorded
 * calls let the tests check order and the absence of side effects, which the results alone would
 * not show.
 */
#include "engine/engine_environment.h"

#include <gtest/gtest.h>

#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

const std::wstring kDir = L"C:\\Juegos\\Velmora";
const std::wstring kBinEngine = kDir + L"\\bin\\olm_engine.exe";
const std::wstring kSideEngine = kDir + L"\\olm.exe";
const std::wstring kIni = kDir + L"\\olm.ini";
const std::wstring kProgram = kDir + L"\\Velmora.exe";

TEST(LocateEngine, PrefersTheBinFolderAndFallsBackToTheOneBeside) {
    struct Case {
        const char* name;
        std::set<std::wstring> present;
        std::optional<std::wstring> expected;
    };
    const Case cases[] = {
        {"both", {kBinEngine, kSideEngine}, kBinEngine},
        {"bin only", {kBinEngine}, kBinEngine},
        {"beside only", {kSideEngine}, kSideEngine},
        {"neither", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.existingPaths = c.present;
        EXPECT_EQ(LocateEngine(host, kDir, kProgram), c.expected);
        // Searching has to stay free of side effects, so that a start without any engine leaves
        // the environment as it was.
        EXPECT_TRUE(host.CallsStartingWith(L"WriteEnvironmentVariable").empty());
    }
}

TEST(LocateEngine, NeverLooksBesideWhenTheBinEngineIsThere) {
    FakeHostServices host;
    host.existingPaths = {kBinEngine};
    EXPECT_EQ(LocateEngine(host, kDir, kProgram), kBinEngine);
    // The returned path would be the same if both places were probed, so only the recorded calls
    // can show that the search stopped at the first hit.
    EXPECT_TRUE(host.CallsStartingWith(L"PathExists " + kSideEngine).empty());
}

// Without this rule the program could start itself over and over. Path text alone would miss the
// hard link and the other letter case, so the comparison goes by file identity. A refused
// candidate does not end the search: with the program in the bin folder (identity 1) and another
// file beside (identity 2), the one beside is taken.
TEST(LocateEngine, TheRunningProgramIsNoEngineUnderAnyName) {
    const int program = 1;
    const int engine = 2;
    struct Case {
        const char* name;
        std::wstring programPath;
        std::map<std::wstring, int> identities;  // besides the program's own
        std::optional<std::wstring> expected;
    };
    const Case cases[] = {
        {"the program itself run as olm.exe", kSideEngine, {}, std::nullopt},
        {"a hard link of the program beside it", kProgram, {{kSideEngine, program}}, std::nullopt},
        {"the program under another letter case",
         L"C:\\JUEGOS\\VELMORA\\OLM.EXE",
         {{kSideEngine, program}},
         std::nullopt},
        {"the program in the bin folder, a real engine beside",
         kProgram,
         {{kBinEngine, program}, {kSideEngine, engine}},
         kSideEngine},
        {"a different file", kProgram, {{kSideEngine, engine}}, kSideEngine},
        {"a file that cannot be asked", kProgram, {}, kSideEngine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        // The engine beside is present in each row, so a result of nullopt means it was refused,
        // not that it was missing.
        host.existingPaths = {kSideEngine};
        for (const auto& [path, identity] : c.identities) {
            host.existingPaths.insert(path);
        }
        host.fileIdentities = c.identities;
        // Set after the table's identities, so the running program has identity 1 in each row. In
        // the last row the candidate has no identity at all; that counts as a different file, and
        // it is accepted.
        host.fileIdentities[c.programPath] = program;
        EXPECT_EQ(LocateEngine(host, kDir, c.programPath), c.expected);
    }
}

// The environment changes in the order they were made, with the call's name cut off: a write reads
// NAME=value and a removal reads "NAME removed".
std::vector<std::wstring> AppliedChanges(const FakeHostServices& host) {
    std::vector<std::wstring> changes;
    for (const auto& call : host.CallsStartingWith(L"WriteEnvironmentVariable ")) {
        changes.push_back(call.substr(std::wstring(L"WriteEnvironmentVariable ").size()));
    }
    return changes;
}

TEST(PrepareEngineEnvironment, AppliesTheWholePlanInOrderWithDefaults) {
    FakeHostServices host;
    host.environment[L"PATH"] = L"C:\\Windows\\system32;C:\\Windows";
    PrepareEngineEnvironment(host, kDir);

    // The DLL search folder comes first of all calls, ahead of the variables.
    EXPECT_EQ(host.calls.front(), L"SetDllSearchDirectory C:\\Juegos\\Velmora\\bin");
    // Compared as a list, so order, repeats and extra entries count as well as values. The fake
    // has no olm.ini here, which makes the five settings show their defaults: 1, 8, 1, 1 and 60.
    const std::vector<std::wstring> expected{
        L"PATH=C:\\Juegos\\Velmora\\bin;C:\\msys64\\clang64\\bin;C:\\Windows\\system32;C:\\Windows",
        L"KEST_CONFIG=C:\\Juegos\\Velmora\\olm.ini",
        L"KEST_UPSCALER=off",
        L"KEST_FSR1=0",
        L"KEST_RCAS=1",
        L"KEST_ANISOTROPY=8",
        L"KEST_FRAMES_AHEAD=1",
        L"KEST_ASYNC_SHADERS=1",
        L"KEST_FPS_LIMIT=60",
        L"KEST_VBLANK_HZ=60",
        L"KEST_ENGINE_FPS=60",
        L"KEST_GPU_USER_DIR=C:\\Juegos\\Velmora\\user",
        L"KEST_FULLSCREEN removed",
        L"KEST_RENDER_RES removed",
        L"KEST_INTERNAL_WIDTH removed",
        L"KEST_INTERNAL_HEIGHT removed",
        L"KEST_VK_RECORD_THREAD=0",
        L"KEST_PRESENT_THREAD=0",
        L"KEST_DRAW_PIPE=0",
        L"KEST_PREP_WORKERS=0",
        L"__GL_THREADED_OPTIMIZATIONS=0",
        L"DISABLE_LAYER_AMD_SWITCHABLE_GRAPHICS_1=1",
        L"VK_LOADER_DISABLE_INST_EXT_FILTER=0",
    };
    EXPECT_EQ(AppliedChanges(host), expected);
    // The file is opened anew for each of the five settings, even when it does not exist.
    EXPECT_EQ(host.CallsStartingWith(L"OpenFileForReading " + kIni).size(), 5U) << "one lookup per setting";
}

TEST(PrepareEngineEnvironment, AnUnsetPathEndsInTheFixedSemicolon) {
    FakeHostServices host;
    PrepareEngineEnvironment(host, kDir);
    // With no old PATH there is nothing to put behind the two fixed folders, yet the separator
    // stays.
    EXPECT_EQ(host.environment[L"PATH"], L"C:\\Juegos\\Velmora\\bin;C:\\msys64\\clang64\\bin;");
}

TEST(PrepareEngineEnvironment, RemovesTheDisplayVariablesItWasStartedWith) {
    FakeHostServices host;
    host.environment = {{L"KEST_FULLSCREEN", L"1"},
                        {L"KEST_RENDER_RES", L"4k"},
                        {L"KEST_INTERNAL_WIDTH", L"1"},
                        {L"KEST_INTERNAL_HEIGHT", L"1"},
                        {L"UNRELATED", L"kept"}};
    PrepareEngineEnvironment(host, kDir);
    // Asked with count, because operator[] would itself insert an empty entry for a missing name.
    EXPECT_EQ(host.environment.count(L"KEST_FULLSCREEN"), 0U);
    EXPECT_EQ(host.environment.count(L"KEST_RENDER_RES"), 0U);
    EXPECT_EQ(host.environment.count(L"KEST_INTERNAL_WIDTH"), 0U);
    EXPECT_EQ(host.environment.count(L"KEST_INTERNAL_HEIGHT"), 0U);
    EXPECT_EQ(host.environment[L"UNRELATED"], L"kept");
}

// Four settings are handed on exactly as the file has them, so "yes please" and -7 reach the
// engine. Only fps_limit is checked: 30 with its blanks trimmed is accepted, and other text, such
// as 030, 30fps, 3 or 120, falls back to 60. The vertical blank and engine rates stay at 60 even
// with a limit of 30.
TEST(PrepareEngineEnvironment, TakesTheFiveSettingsFromTheFile) {
    struct Case {
        const char* name;
        std::string ini;
        // Only the variables the row is about; the others are not compared.
        std::map<std::wstring, std::wstring> expected;
    };
    const Case cases[] = {
        {"all five set",
         "rcas=0\nanisotropy=16\nframes_queued=3\nasync_shaders=0\nfps_limit=30\n",
         {{L"KEST_RCAS", L"0"},
          {L"KEST_ANISOTROPY", L"16"},
          {L"KEST_FRAMES_AHEAD", L"3"},
          {L"KEST_ASYNC_SHADERS", L"0"},
          {L"KEST_FPS_LIMIT", L"30"}}},
        {"values pass unvalidated, empty included",
         "anisotropy=\nrcas=yes please\nframes_queued=-7\n",
         {{L"KEST_ANISOTROPY", L""}, {L"KEST_RCAS", L"yes please"}, {L"KEST_FRAMES_AHEAD", L"-7"}}},
        {"fps_limit with blanks around 30", "fps_limit =  30 \t\n", {{L"KEST_FPS_LIMIT", L"30"}}},
        {"fps_limit 60", "fps_limit=60\n", {{L"KEST_FPS_LIMIT", L"60"}}},
        {"fps_limit 120", "fps_limit=120\n", {{L"KEST_FPS_LIMIT", L"60"}}},
        {"fps_limit 030", "fps_limit=030\n", {{L"KEST_FPS_LIMIT", L"60"}}},
        {"fps_limit 30fps", "fps_limit=30fps\n", {{L"KEST_FPS_LIMIT", L"60"}}},
        {"fps_limit empty", "fps_limit=\n", {{L"KEST_FPS_LIMIT", L"60"}}},
        {"fps_limit 3", "fps_limit=3\n", {{L"KEST_FPS_LIMIT", L"60"}}},
        {"fixed rates ignore fps_limit", "fps_limit=30\n", {{L"KEST_VBLANK_HZ", L"60"}, {L"KEST_ENGINE_FPS", L"60"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        host.AddFile(kIni, c.ini);
        PrepareEngineEnvironment(host, kDir);
        for (const auto& [name, value] : c.expected) {
            EXPECT_EQ(host.environment[name], value) << std::string(name.begin(), name.end());
        }
    }
}

}  // namespace
}  // namespace velmora
