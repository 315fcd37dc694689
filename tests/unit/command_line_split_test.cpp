/*
 * Tests the command-line splitter in two ways. A table sets hand-written lines against the exact
 * elements they must give, and a random round trip sends argument lists through
 * BuildEngineCommandLine and back through SplitCommandLine. The second test ties the two functions
 * together: a change to the quoting on one side fails unless the other side reads it the same way.
 */
#include "host/command_line_split.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/engine_command_line.h"

namespace velmora {
namespace {

struct SplitCase {
    std::wstring line;
    std::vector<std::wstring> expected;
};

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    // Backslashes matter only before a quote: three and a quote give one backslash and a literal
    // quote, two and a quote give one backslash and switch quoting. A doubled quote inside quotes
    // gives a literal one and ends the quoting, so in the row with four quotes the last reopens it
    // and " x" stays in the same element.
    const SplitCase cases[] = {
        {L"", {L""}},
        {L"Velmora.exe", {L"Velmora.exe"}},
        {L"\"C:\\Mis Juegos\\Velmora.exe\" --play", {L"C:\\Mis Juegos\\Velmora.exe", L"--play"}},
        {L"\"C:\\dir\\\" x", {L"C:\\dir\\", L"x"}},  // no escapes in the program name
        {L"prog\"a b\" c", {L"prog\"a", L"b c"}},
        {L"p  a\t\tb   ", {L"p", L"a", L"b"}},
        {L"p \"\"", {L"p", L""}},
        {L"p \"\" \"\"", {L"p", L"", L""}},
        {L"p \"a b\"c d", {L"p", L"a bc", L"d"}},
        {L"p a\\b\\\\c", {L"p", L"a\\b\\\\c"}},
        {L"p \"C:\\saves\\\\\" y", {L"p", L"C:\\saves\\", L"y"}},
        {L"p \"C:\\saves\\\" y", {L"p", L"C:\\saves\" y"}},
        {L"p a\\\"b", {L"p", L"a\"b"}},
        {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
        {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},
        {L"p \"a\"\"b\"", {L"p", L"a\"b"}},
        {L"p \"\"\"", {L"p", L"\""}},
        {L"p \"\"\"\"", {L"p", L"\""}},
        {L"p \"\"\"\" x", {L"p", L"\" x"}},
        {L"p \"a", {L"p", L"a"}},
        {L"p ñandú \"Ünï cödé\"", {L"p", L"ñandú", L"Ünï cödé"}},
        {L" p", {L"", L"p"}},
    };
    for (const auto& c : cases) {
        // Each wide character is narrowed to one char, which garbles ñ in the failure label only;
        // the comparison below uses the wide text.
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        EXPECT_EQ(SplitCommandLine(c.line), c.expected);
    }
}

// Whatever the engine is handed comes back element for element from the
// standard split, in both command-line forms.
TEST(SplitCommandLine, ReadsBackEveryEngineCommandLine) {
    std::mt19937 random(20261215);
    const std::wstring alphabet = L"a \t\"\\-ñ";
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::wstring> passThrough(random() % 4);
        for (auto& element : passThrough) {
            // Zero to six characters, so empty elements turn up too and must survive the trip.
            const auto length = random() % 7;
            for (std::size_t i = 0; i < length; ++i) {
                element += alphabet[random() % alphabet.size()];
            }
        }
        const auto line = BuildEngineCommandLine(L"C:\\V\\bin\\olm_engine.exe", L"C:\\V", passThrough);
        auto split = SplitCommandLine(line);
        // Stops the test here, since front() and the erase need at least one element.
        ASSERT_FALSE(split.empty());
        EXPECT_EQ(split.front(), L"C:\\V\\bin\\olm_engine.exe");
        split.erase(split.begin());
        // More elements than were passed means the builder put its own defaults first. They must
        // be these three in this order, and are removed so that the rest can be compared with the
        // input.
        if (split.size() > passThrough.size()) {
            const std::vector<std::wstring> defaults{L"C:\\V\\out\\olm_test\\boot-linked.bin", L"--app0",
                                                     L"C:\\V\\WKZD58301"};
            ASSERT_EQ(std::vector<std::wstring>(split.begin(), split.begin() + 3), defaults);
            split.erase(split.begin(), split.begin() + 3);
        }
        ASSERT_EQ(split, passThrough) << std::string(line.begin(), line.end());
    }
}

}  // namespace
}  // namespace velmora
