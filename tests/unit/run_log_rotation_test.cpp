// What becomes of the run logs when other programs hold them, when the last one is empty, and
// when a start fails halfway through putting them back.
#include "engine/run_log_rotation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/crash_report.h"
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
const std::wstring kFallback = kDir + L"\\game_last_run-2.log";
const std::wstring kCommandLine = L"\"" + kEngine + L"\"";

// The four names' contents; "-" for a name with no file. The fake's new log is empty ("").
struct Logs {
    std::string last = "-";
    std::string previous = "-";
    std::string setAside = "-";
    std::string fallback = "-";  // where a run writes when the last log's name cannot be written
    bool operator==(const Logs&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Logs& logs) {
    return out << "{last: " << logs.last << ", previous: " << logs.previous << ", set aside: " << logs.setAside
               << ", beside: " << logs.fallback << "}";
}

void Put(FakeHostServices& host, const Logs& logs) {
    const std::pair<const std::wstring*, const std::string*> names[] = {
        {&kLast, &logs.last}, {&kPrevious, &logs.previous}, {&kSetAside, &logs.setAside}, {&kFallback, &logs.fallback}};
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
    return {contentOf(kLast), contentOf(kPrevious), contentOf(kSetAside), contentOf(kFallback)};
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
        {"an engine still writes the last log: nothing changes and this run writes beside it",
         {"running", "older"},
         {},
         {kLast},
         {"running", "older", "-", ""},
         true},
        {"an engine writes it and a reader holds the previous one: nothing changes",
         {"running", "older"},
         {kPrevious},
         {kLast},
         {"running", "older", "-", ""},
         true},
        {"a run beside the logs before: the next one writes the last log again",
         {"crash", "older", "-", "beside"},
         {},
         {},
         {"", "crash", "-", "beside"},
         true},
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
        EXPECT_EQ(host.processStarts[0].standardHandles->output != nullptr, c.withLog);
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
    EXPECT_EQ(Read(host), (Logs{"crash", "older", "-", ""}));
    EXPECT_TRUE(host.CallsStartingWith(L"CreateRunLog ").empty());
    ASSERT_EQ(host.processStarts.size(), 1U);
    EXPECT_NE(host.processStarts[0].standardHandles->output, nullptr);
}

// Readers that share only reading, full disks, read-only folders and a set-aside log left by an
// earlier start: every run's output lands in a file, no two files hold one run, and nothing a
// later start does reaches a set-aside log.
TEST(RunLogRotation, EveryRunsOutputLandsInAFileAndNoRunIsLostOrKeptTwice) {
    const std::wstring secondSetAside = kDir + L"\\game_previous_run.log.2.tmp";
    const std::wstring part = kPrevious + L".part";
    struct Obstacles {
        std::set<std::wstring> sharingOnlyReading;
        std::set<std::wstring> heldForReading;
        bool fullDisk = false;
        bool readOnlyFolder = false;
    };
    struct RunCase {
        const char* name;
        Logs before;
        Obstacles obstacles;
        Logs after;
        bool withLog;
    };
    const RunCase cases[] = {
        {"a reader sharing only reading holds the last log: nothing moves, the run writes beside it",
         {"crash", "older"},
         {{kLast}, {}},
         {"crash", "older", "-", ""},
         true},
        {"the same reader with no previous log: no copy is left behind",
         {"crash", "-"},
         {{kLast}, {}},
         {"crash", "-", "-", ""},
         true},
        {"that reader on the last log and a reader on the previous one",
         {"crash", "older"},
         {{kLast}, {kPrevious}},
         {"crash", "older", "-", ""},
         true},
        {"a full disk and a reader on the last log: no half copy takes a log's name",
         {"crash", "older"},
         {{}, {kLast}, true},
         {"crash", "older", "-", ""},
         true},
        {"a full disk and readers on both: nothing is lost",
         {"crash", "older"},
         {{}, {kLast, kPrevious}, true},
         {"crash", "older", "-", ""},
         true},
        {"a read-only folder: nothing changes and no log can be written",
         {"crash", "older"},
         {{}, {}, false, true},
         {"crash", "older"},
         false},
        {"a set-aside log left by an earlier start is never written over",
         {"crash", "older", "set aside before"},
         {},
         {"", "crash", "set aside before"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        Put(host, c.before);
        host.filesHeldSharingOnlyReading = c.obstacles.sharingOnlyReading;
        host.filesHeldForReading = c.obstacles.heldForReading;
        host.copiesStopHalfWay = c.obstacles.fullDisk;
        if (c.obstacles.readOnlyFolder) {
            host.filesMovable = false;
            host.filesCopyable = false;
            host.runLogCreatable = false;
        }
        host.exitCode = 3;
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 3U);
        EXPECT_EQ(Read(host), c.after);
        EXPECT_FALSE(host.existingPaths.count(secondSetAside));
        EXPECT_FALSE(host.existingPaths.count(part));
        ASSERT_EQ(host.processStarts.size(), 1U);
        EXPECT_EQ(host.processStarts[0].standardHandles->output != nullptr, c.withLog);
        // No move of an earlier start's set-aside log, no copy onto it, no removal: it is only asked about.
        for (const auto& call : host.calls) {
            const bool question = call.rfind(L"PathExists", 0) == 0 || call.rfind(L"FileSize", 0) == 0;
            if (c.before.setAside != "-" && !question) {
                EXPECT_EQ(call.find(L" " + kSetAside), std::wstring::npos) << call;
            }
        }
    }
}

TEST(RunLogRotation, AFailedStartAfterTheRunHadToWriteBesideTheLogsLeavesThemAsTheyWere) {
    // The undo after a last log that was copied and no new log made over it: the copy goes, the
    // previous log comes back, and the log beside them was this start's own.
    for (const bool readerOnPrevious : {false, true}) {
        SCOPED_TRACE(readerOnPrevious ? "a reader holds the previous log too" : "only the last log is held");
        FakeHostServices host;
        Put(host, {"crash", "older"});
        host.filesHeldSharingOnlyReading = {kLast};
        if (readerOnPrevious) {
            host.filesHeldForReading = {kPrevious};
        }
        host.starts = {ScriptedStart{false, 193}};
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 1U);
        EXPECT_EQ(Read(host), (Logs{"crash", "older"}));
        // A later start, the obstacle gone, rotates as usual and finds no set-aside log in its way.
        host.filesHeldSharingOnlyReading.clear();
        host.filesHeldForReading.clear();
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0U);
        EXPECT_EQ(Read(host), (Logs{"", "crash"}));
    }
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

// The numbered logs: a run in a writable folder always has one, and they stay few.
TEST(RunLogRotation, EveryRunHasALogAndTheNumberedOnesOfRunsBeforeThePreviousGo) {
    struct FallbackCase {
        const char* name;
        bool lastHeld;                // a program holds the usual log without sharing writing
        std::vector<int> fallbacks;   // the numbered logs there, by number; each written at 100 + number
        std::uint64_t previousTime;   // the previous log's write time
        std::wstring writtenTo;       // where this run's output went
        std::vector<int> left;        // the numbered logs there afterwards
    };
    const std::vector<int> all{2, 3, 4, 5, 6, 7, 8, 9};
    const FallbackCase cases[] = {
        {"a free name beside the held log", true, {2, 3}, 50, FallbackRunLogPath(kDir, 4), {2, 3, 4}},
        {"every name taken: the oldest gives way", true, all, 50, FallbackRunLogPath(kDir, 2), all},
        {"the usual log again: the newest numbered one is the previous run and stays", false, {2, 3, 4}, 50, kLast,
         {4}},
        {"the usual log again after a newer previous log: every numbered one goes", false, {2, 3}, 500, kLast, {}},
        {"the last numbered name, while it is free", true, {2, 3, 4, 5, 6, 7, 8}, 50, FallbackRunLogPath(kDir, 9), all},
        // A FAT disk's clock counts two seconds: a numbered log and the previous one of one tick
        // are the same run's time, and the numbered one is kept.
        {"a numbered log of the previous log's tick stays", false, {2, 3}, 103, kLast, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostServices host;
        Put(host, {"crash", "older"});
        host.writeTimes[kLast] = 40;
        host.writeTimes[kPrevious] = c.previousTime;
        for (const int number : c.fallbacks) {
            const auto path = FallbackRunLogPath(kDir, number);
            host.AddFile(path, "beside " + std::to_string(number));
            host.writeTimes[path] = static_cast<std::uint64_t>(100 + number);
        }
        if (c.lastHeld) {
            host.filesInUse = {kLast};
        }
        host.exitCode = 0xC0000005U;
        host.fromShortcut = true;
        EXPECT_EQ(RunEngine(host, kCommandLine, kDir, kEngine), 0xC0000005U);
        ASSERT_EQ(host.processStarts.size(), 1U);
        EXPECT_NE(host.processStarts[0].standardHandles->output, nullptr);
        EXPECT_EQ(host.files[c.writtenTo], "");  // the new log, empty in the fake
        // The crash box names this run's log, never "no log".
        ASSERT_EQ(host.questions.size(), 1U);
        EXPECT_EQ(host.questions[0].text, CrashReportText(0xC0000005U, c.writtenTo));
        std::vector<int> left;
        for (int number = kFirstFallbackNumber; number <= kLastFallbackNumber; ++number) {
            if (host.existingPaths.count(FallbackRunLogPath(kDir, number)) != 0) {
                left.push_back(number);
            }
        }
        EXPECT_EQ(left, c.left);
    }
}

// The log shown as the previous run's: the newest but the last run's own; of two of one tick, the
// previous log, where the rotation put that run.
TEST(RunLogRotation, ThePreviousRunsLogIsTheNewestAndThePreviousLogWinsATie) {
    const struct {
        const char* name;
        std::uint64_t previousTime;
        std::uint64_t numberedTime;  // game_last_run-3.log's
        std::wstring shown;
    } rows[] = {
        {"the previous log newer", 200, 100, kPrevious},
        {"a numbered log newer", 100, 200, FallbackRunLogPath(kDir, 3)},
        {"one tick for both", 150, 150, kPrevious},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeHostServices host;
        Put(host, {"this run", "the previous log"});
        host.AddFile(FallbackRunLogPath(kDir, 3), "beside 3");
        host.writeTimes[kLast] = 300;
        host.writeTimes[kPrevious] = row.previousTime;
        host.writeTimes[FallbackRunLogPath(kDir, 3)] = row.numberedTime;
        const auto shown = PreviousRunLog(host, kDir, kLast);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->path, row.shown);
    }
}

}  // namespace
}  // namespace velmora
