/*
 * Pins the exact text BuildEngineCommandLine returns for an engine path, an installation folder
 * and the arguments to pass through. Both tests are tables that keep the engine and folder fixed
 * and compare the whole string, so one changed space or quotation mark fails a row. The first
 * passed element decides the form: in these rows an empty one, or one that begins with a hyphen,
 * keeps the default boot file and --app0 and is added behind them, while anything else replaces
 * them.
 */
#include "engine/engine_command_line.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

const std::wstring kDir = L"C:\\Juegos\\Velmora";
const std::wstring kEngine = L"C:\\Juegos\\Velmora\\bin\\olm_engine.exe";
const std::wstring kDefault =
    L"\"C:\\Juegos\\Velmora\\bin\\olm_engine.exe\" \"C:\\Juegos\\Velmora\\out\\olm_test\\boot-linked.bin\" "
    L"--app0 \"C:\\Juegos\\Velmora\\WKZD58301\"";
// Start of the replacement form: boot file and --app0 are gone, and the passed elements follow the
// quoted engine path directly.
const std::wstring kEngineOnly = L"\"C:\\Juegos\\Velmora\\bin\\olm_engine.exe\"";

struct CommandLineCase {
    const char* name;
    std::vector<std::wstring> passThrough;
    std::wstring expected;
};

TEST(BuildEngineCommandLine, ChoosesTheFormAndQuotesEachElement) {
    const CommandLineCase cases[] = {
        {"no arguments: default form", {}, kDefault},
        {"empty first element: default form", {L""}, kDefault + L" \"\""},
        {"option first: default form, every element quoted",
         {L"--app0", L"x", L"a b"},
         kDefault + L" \"--app0\" \"x\" \"a b\""},
        {"path without spaces: replacement form, unquoted",
         {L"D:\\mods\\game.bin"},
         kEngineOnly + L" D:\\mods\\game.bin"},
        {"spaces quoted, the next element not",
         {L"D:\\mis juegos\\game.bin", L"--fast"},
         kEngineOnly + L" \"D:\\mis juegos\\game.bin\" --fast"},
        {"non-ASCII text unchanged", {L"ñandú", L"-x"}, kEngineOnly + L" ñandú -x"},
        {"inner backslashes stay single", {L"a\\\\b\\c"}, kEngineOnly + L" a\\\\b\\c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildEngineCommandLine(kEngine, kDir, c.passThrough), c.expected);
    }
}

// Each element must come back as the same single argument from the engine's
// standard command-line parser; these are the cases where plain quotation
// marks alone would not do that.
TEST(BuildEngineCommandLine, ElementsThatNeedEscapingStillArriveWhole) {
    const CommandLineCase cases[] = {
        {"trailing backslash, default form", {L"-x", L"C:\\saves\\"}, kDefault + L" \"-x\" \"C:\\saves\\\\\""},
        {"trailing backslash with a space, replacement form",
         {L"C:\\mis saves\\", L"y"},
         kEngineOnly + L" \"C:\\mis saves\\\\\" y"},
        {"trailing backslash without a space stays bare", {L"C:\\saves\\", L"y"}, kEngineOnly + L" C:\\saves\\ y"},
        {"embedded quotation mark", {L"say \"hi\""}, kEngineOnly + L" \"say \\\"hi\\\"\""},
        {"backslashes before a quotation mark", {L"-a", L"x\\\"y"}, kDefault + L" \"-a\" \"x\\\\\\\"y\""},
        {"tab keeps the element whole", {L"a\tb", L"c"}, kEngineOnly + L" \"a\tb\" c"},
        {"empty element after the first", {L"game.bin", L"", L"z"}, kEngineOnly + L" game.bin \"\" z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildEngineCommandLine(kEngine, kDir, c.passThrough), c.expected);
    }
}

}  // namespace
}  // namespace velmora
