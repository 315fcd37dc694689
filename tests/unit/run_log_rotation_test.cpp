// What becomes of the run logs when other programs hold them, when the last one is empty, and
// when a start fails halfway through putting them back.
#include "engine/run_log_rotation.h"

#include <gtest/gtest.h>

#include "engine/engine_run.h"
#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;
using testing::ScriptedStart;

const std::wstring kDir = L"C:\\Juegos\\Velmora";
const std::wstring kEngine = kDir + L"\\bin\\olm_engine.exe";
const std::wstring kLast = kDir + L"\\game_last_run.log";
const std::wstring kPrevious = kDir + L"\\game_previous_run.log";
const std::wstring kSetAside = kDir + L"\\game_previous_run.log.tmp";
const std::wstring kCommandLine = L"\"" + kEngine + L"\"";

// The three names' contents; "-" for a name with no file. The fake's new log is empty ("").
struct Logs {
    std::string last = "-";
    std::string previous = "-";
    std::string setAside = "-";
    bool operator==(const Logs&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Logs& logs) {
    return out << "{last: " << logs.last << ", previous: " << logs.previous << ", set aside: " << logs.setAside << "}";
}

void Put(FakeHostServices& host, const Logs& logs) {
    const std::pair<const std::wstring*, const std::string*> names[] = {
        {&kLast, &logs.last}, {&kPrevious, &logs.previous}, {&kSetAside, &logs.setAside}};
    for (const auto& [path, content] : names) {
        if (*content != "-") {
            host.AddFile(*path, *content);
        }
    }
}

Logs Read(const FakeHostServices& host) {
    const auto contentOf = [&host](const std::wstring& path) {
        if (host.existingPaths.count(path) == 0) {
            return std::string("-");
        }
        const auto found = host.files.find(path);
        return found == host.files.end() ? std::string() : found->second;
    };
    return {contentOf(kLast), contentOf(kPrevious), contentOf(kSetAside)};
}

struct Case {
    const char* name;
    Logs before;
    std::set<std::wstring> heldForReading;  // open in a reader sharing reading and writing
    std::set<std::wstring> beingWritten;    // open in a running engine
    Logs after;
    bool withLog;  // the engine got a log
};

TEST(RunLogRotation, AStartedEngineKeepsEveryLogThatWroteSomethingWhateverHoldsThem) {
    const Case cases[] = {
        {"nothing holds them", {"crash", "older"}, {}, {}, {"", "crash"}, true},
        {"a reader holds the last log: it is copied, then emptied",
         {"crash", "older"},
         {kLast},
         {},
         {"", "crash"},
         true},
        {"a reader holds the previous log: the last one is copied over it",
         {"crash", "older"},
         {kPrevious},
         {},
         {"", "crash"},
         true},
        {"readers hold both", {"crash", "older"}, {kLast, kPrevious}, {}, {"", "crash"}, true},
        {"an engine still writes the last log: nothing changes and the engine runs without one",
         {"running", "older"},
         {},
         {kLast},
         {"running", "older"},
         false},
        {"an engine writes it and a reader holds the previous one: nothing changes",
         {"running", "older"},
         {kPrevious},
         {kLast},
         {"running", "older"},
         false},
        {"an empty last log pushes no crash out", {"", "crash"}, {}, {}, {"", "crash"}, true},
        {"an empty last log, held by a reader", {"", "crash"}, {kLast}, {}, {"", "crash"}, true},
        {"only an empty last log", {"", "-"}, {}, {}, {"", "-"}, true},
        {"no last log", {"-", "older"}, {}, {}, {"", "older"}, true},
        {"no logs at all", {}, {}, {}, {""}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        Put(host, c.before);
        host.filesHeldForReading = c.heldForReading;
        host.filesInUse = c.beingWritten;
        host.exitCode = 3;
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 3U);
        EXPECT_EQ(Read(host), c.after);
        ASSERT_EQ(host.processStarts.size(), 1U);
        EXPECT_EQ(host.processStarts[0].standardHandles.has_value(), c.withLog);
        EXPECT_TRUE(host.messageBoxes.empty());
    }
}

TEST(RunLogRotation, ALastLogThatCanBeNeitherMovedNorCopiedIsNeverEmptied) {
    // The reader that lets a copy through, with copies failing (a full disk): the log stays whole.
    FakeHostServices host;
    Put(host, {"crash", "older"});
    host.filesHeldForReading = {kLast};
    host.filesCopyable = false;
    EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0U);
    EXPECT_EQ(Read(host), (Logs{"crash", "older"}));
    EXPECT_TRUE(host.CallsStartingWith(L"CreateRunLog").empty());
    ASSERT_EQ(host.processStarts.size(), 1U);
    EXPECT_FALSE(host.processStarts[0].standardHandles.has_value());
}

TEST(RunLogRotation, AFailedStartPutsEveryLogBackOrLeavesItWhereItIsNeverOverAnother) {
    const std::wstring removeNewLog = L"RemoveFile " + kLast;
    const std::wstring lastBack = L"MoveFileIfFree " + kPrevious + L" " + kLast;
    const std::wstring previousBack = L"MoveFileIfFree " + kSetAside + L" " + kPrevious;
    struct UndoCase {
        const char* name;
        Logs before;
        std::set<std::wstring> heldForReading;
        std::set<std::wstring> refused;
        Logs after;
    };
    const UndoCase cases[] = {
        {"every step succeeds", {"crash", "older"}, {}, {}, {"crash", "older"}},
        {"the new log cannot be deleted: both logs stay moved",
         {"crash", "older"},
         {},
         {removeNewLog},
         {"", "crash", "older"}},
        {"the last log cannot go back: the previous one stays set aside",
         {"crash", "older"},
         {},
         {lastBack},
         {"-", "crash", "older"}},
        {"the previous log cannot go back: it stays set aside",
         {"crash", "older"},
         {},
         {previousBack},
         {"crash", "-", "older"}},
        {"a reader holds the last log: its copy stays the previous one",
         {"crash", "older"},
         {kLast},
         {},
         {"", "crash", "older"}},
        {"a reader holds the previous log: it keeps the last log's copy",
         {"crash", "older"},
         {kPrevious},
         {},
         {"-", "crash", "older"}},
        {"an empty last log stays, as it was", {"", "crash"}, {}, {}, {"", "crash"}},
        {"no previous log", {"crash", "-"}, {}, {}, {"crash", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        Put(host, c.before);
        host.filesHeldForReading = c.heldForReading;
        host.refused = c.refused;
        host.starts = {ScriptedStart{false, 193}};
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 1U);
        EXPECT_EQ(Read(host), c.after);
        // No move in the undoing may replace a file.
        const auto undo = host.calls.begin() + static_cast<std::ptrdiff_t>(host.IndexOfCall(L"StartProcess"));
        for (auto call = undo; call != host.calls.end(); ++call) {
            EXPECT_EQ(call->rfind(L"MoveFileReplacing", 0), std::wstring::npos) << *call;
        }
    }
}

}  // namespace
}  // namespace velmora
