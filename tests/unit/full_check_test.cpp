// "Comprobar archivos" with several files read at once: how many at once, and the ledger the
// workers share.
#include "engine/full_check.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "fake_host_services.h"

namespace velmora {
namespace {

using testing::FakeHostServices;

TEST(CheckWorkers, SeveralOnlyWhereTheDiskHasNoSeekPenaltyAndAFewAtMost) {
    const struct {
        DiskSeeks seeks;
        unsigned processors;
        unsigned workers;
    } rows[] = {
        {DiskSeeks::NoPenalty, 16, 4}, {DiskSeeks::NoPenalty, 4, 4}, {DiskSeeks::NoPenalty, 2, 2},
        {DiskSeeks::NoPenalty, 1, 1},  {DiskSeeks::NoPenalty, 0, 1}, {DiskSeeks::Penalty, 16, 1},
        {DiskSeeks::Unknown, 16, 1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CheckWorkers(row.seeks, row.processors), row.workers)
            << static_cast<int>(row.seeks) << " with " << row.processors << " processors";
    }
    FakeHostServices host;
    host.processors = 12;
    host.diskSeeks = DiskSeeks::NoPenalty;
    EXPECT_EQ(CheckWorkersFor(host, L"D:\\Juegos\\Velmora"), 4U);
    EXPECT_EQ(host.CallsStartingWith(L"DiskSeeksOf D:\\Juegos\\Velmora").size(), 1U);
    host.diskSeeks = DiskSeeks::Penalty;
    EXPECT_EQ(CheckWorkersFor(host, L"D:\\Juegos\\Velmora"), 1U);
}

// Eight workers on one ledger: every file is handed out exactly once, the bytes never pass the
// total however the workers interleave, and what was found comes in the list's order.
TEST(CheckLedger, WorkersAtOnceTakeEachFileOnceAndTheAccountAddsUp) {
    constexpr std::size_t kFiles = 2000;
    std::vector<std::uint64_t> sizes(kFiles);
    std::mt19937_64 random(7);
    std::uint64_t total = 0;
    for (auto& size : sizes) {
        size = random() % 5000;
        total += size;
    }
    const auto foundOf = [](std::size_t i) {
        return i % 7 == 0 ? FileFound::Missing : i % 11 == 0 ? FileFound::Changed : FileFound::Same;
    };
    CheckLedger ledger(sizes);
    std::vector<std::atomic<int>> taken(kFiles);
    std::atomic<bool> overTotal{false};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < 8; ++w) {
        workers.emplace_back([&, w] {
            std::mt19937_64 own(w);
            while (const auto index = ledger.Take()) {
                ++taken[*index];
                // Some files read short (missing, cut), some past their listed size (grown).
                const auto readTo = foundOf(*index) == FileFound::Missing ? 0 : sizes[*index] + own() % 3000;
                std::uint64_t read = 0;
                while (read < readTo) {
                    const auto next = std::min(readTo, read + 1 + own() % 1500);
                    ledger.Advance(*index, read, next);
                    read = next;
                    const auto progress = ledger.Progress();
                    overTotal = overTotal || progress.bytesDone > progress.bytesTotal;
                }
                ledger.Finish(*index, read, foundOf(*index));
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    for (std::size_t i = 0; i < kFiles; ++i) {
        ASSERT_EQ(taken[i].load(), 1) << "file " << i;
    }
    EXPECT_FALSE(overTotal.load());
    const auto progress = ledger.Progress();
    EXPECT_EQ(progress.filesDone, kFiles);
    EXPECT_EQ(progress.bytesDone, total);
    EXPECT_EQ(progress.bytesTotal, total);
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < kFiles; ++i) {
        if (foundOf(i) != FileFound::Same) {
            expected.push_back(i);
        }
        ASSERT_EQ(ledger.Found(i), foundOf(i)) << "file " << i;
    }
    EXPECT_EQ(ledger.Problems(), expected);
    EXPECT_FALSE(ledger.Take().has_value()) << "nothing is left, however often it is asked";
}

// What a worker may tell wrongly is ignored: a file out of range, one told twice, a finish that
// finds nothing. A stopped ledger hands out nothing more.
TEST(CheckLedger, WhatNoWorkerShouldTellCountsForNothingAndAStopHandsOutNoMore) {
    CheckLedger ledger({10, 20});
    ledger.Advance(5, 0, 100);
    ledger.Finish(5, 0, FileFound::Missing);
    ledger.Finish(0, 0, FileFound::NotYet);
    ledger.Advance(0, 8, 4);
    EXPECT_EQ(ledger.Progress().bytesDone, 0U);
    EXPECT_EQ(ledger.Progress().filesDone, 0U);
    ledger.Advance(0, 0, 3);
    ledger.Finish(0, 3, FileFound::Changed);  // read short: the rest counts at its finish
    ledger.Finish(0, 0, FileFound::Missing);  // told again: the first word holds
    EXPECT_EQ(ledger.Progress().filesDone, 1U);
    EXPECT_EQ(ledger.Progress().bytesDone, 10U);
    EXPECT_EQ(ledger.Problems(), std::vector<std::size_t>{0});
    EXPECT_EQ(ledger.Found(0), FileFound::Changed);
    EXPECT_EQ(ledger.Found(1), FileFound::NotYet);
    EXPECT_EQ(ledger.Found(9), FileFound::NotYet);
    // The twin of the stop: before it, files are handed out.
    EXPECT_EQ(ledger.Take(), std::optional<std::size_t>(0));
    ledger.Stop();
    EXPECT_TRUE(ledger.Stopped());
    EXPECT_FALSE(ledger.Take().has_value());
    // An empty list: nothing to take, and the check is whole at once.
    CheckLedger empty({});
    EXPECT_FALSE(empty.Take().has_value());
    EXPECT_EQ(empty.Progress().filesTotal, 0U);
}

// Asked for several workers, the check runs no more than it has files, and finds what one worker
// finds, in the list's order.
TEST(FullCheck, SeveralWorkersFindWhatOneFindsAndNeverOutnumberTheFiles) {
    FakeHostServices host;
    const std::wstring folder = L"C:\\Juegos\\Velmora";
    const std::vector<ListedFile> files = {
        {L"a.dat", 1, FakeHostServices::DigestOf("a")},
        {L"b.dat", 1, FakeHostServices::DigestOf("b")},
        {L"c.dat", 1, FakeHostServices::DigestOf("c")},
    };
    host.AddFile(folder + L"\\a.dat", "a");
    host.AddFile(folder + L"\\b.dat", "x");
    const std::atomic<bool> never{false};
    for (const unsigned workers : {1U, 4U, 0U}) {
        SCOPED_TRACE(workers);
        host.calls.clear();
        const auto check = FullCheckFiles(
            host, folder, files, [](const CheckProgress&) {}, never, workers);
        ASSERT_EQ(check.problems.size(), 2U);
        EXPECT_EQ(check.problems[0].path, L"b.dat");
        EXPECT_FALSE(check.problems[0].missing);
        EXPECT_EQ(check.problems[1].path, L"c.dat");
        EXPECT_TRUE(check.problems[1].missing);
        EXPECT_EQ(host.CallsStartingWith(L"RunWorkers ").at(0), workers == 4 ? L"RunWorkers 3" : L"RunWorkers 1");
    }
}

}  // namespace
}  // namespace velmora
