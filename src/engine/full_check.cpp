#include "engine/full_check.h"

#include "engine/leftover_files.h"

#include <algorithm>
#include <limits>

#include "host/folder_path.h"

namespace velmora {

unsigned CheckWorkers(DiskSeeks seeks, unsigned processors) {
    if (seeks != DiskSeeks::NoPenalty) {
        return 1;
    }
    return std::clamp(processors, 1U, kMostCheckWorkers);
}

unsigned CheckWorkersFor(HostServices& host, const std::wstring& folder) {
    return CheckWorkers(host.DiskSeeksOf(folder), host.ProcessorCount());
}

CheckLedger::CheckLedger(std::vector<std::uint64_t> sizes)
    : sizes_(std::move(sizes)), found_(std::make_unique<std::atomic<FileFound>[]>(sizes_.size())) {
    // Each file's word starts as NotYet, the value zero-initialising gives it.
    static_assert(static_cast<int>(FileFound::NotYet) == 0);
    for (const auto size : sizes_) {
        bytesTotal_ = SaturatingSum(bytesTotal_, size);
    }
}

std::optional<std::size_t> CheckLedger::Take() {
    if (stopped_.load()) {
        return std::nullopt;
    }
    const auto index = next_.fetch_add(1);
    if (index >= sizes_.size()) {
        next_.store(sizes_.size());  // never wraps, however often it is asked
        return std::nullopt;
    }
    return index;
}

void CheckLedger::Count(std::uint64_t bytes) {
    auto done = bytesDone_.load();
    while (!bytesDone_.compare_exchange_weak(done, SaturatingSum(done, bytes))) {
    }
}

void CheckLedger::Advance(std::size_t index, std::uint64_t from, std::uint64_t to) {
    if (index >= sizes_.size() || to <= from) {
        return;
    }
    // A file grown beyond its listed size counts only that far.
    const auto size = sizes_[index];
    Count(std::min(to, size) - std::min(from, size));
}

void CheckLedger::Finish(std::size_t index, std::uint64_t read, FileFound found) {
    if (index >= sizes_.size() || found == FileFound::NotYet) {
        return;
    }
    auto expected = FileFound::NotYet;
    if (!found_[index].compare_exchange_strong(expected, found)) {
        return;  // told once already
    }
    // What was not read of it (a file shorter than listed, or missing) counts now.
    const auto size = sizes_[index];
    Count(size - std::min(read, size));
    filesDone_.fetch_add(1);
}

void CheckLedger::Stop() {
    stopped_.store(true);
}

bool CheckLedger::Stopped() const {
    return stopped_.load();
}

CheckProgress CheckLedger::Progress() const {
    CheckProgress progress;
    progress.filesDone = filesDone_.load();
    progress.filesTotal = sizes_.size();
    progress.bytesDone = std::min(bytesDone_.load(), bytesTotal_);
    progress.bytesTotal = bytesTotal_;
    return progress;
}

std::vector<std::size_t> CheckLedger::Problems() const {
    std::vector<std::size_t> problems;
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
        const auto found = found_[i].load();
        if (found == FileFound::Missing || found == FileFound::Changed) {
            problems.push_back(i);
        }
    }
    return problems;
}

FileFound CheckLedger::Found(std::size_t index) const {
    return index < sizes_.size() ? found_[index].load() : FileFound::NotYet;
}

namespace {

// One worker: takes files from the ledger until none is left, the check is stopped or the system
// gives no hash.
void CheckFilesInTurn(HostServices& host, const std::wstring& folder, const std::vector<ListedFile>& files,
                      CheckLedger& ledger, const std::function<void(const CheckProgress&)>& progress,
                      const std::atomic<bool>& cancelled, std::atomic<bool>& hashingUnavailable) {
    // Pieces large enough for the disk's pace, small enough that a cancel never waits long.
    constexpr std::size_t kPiece = 1024 * 1024;
    std::vector<char> buffer(kPiece);
    while (const auto index = ledger.Take()) {
        const auto& file = files[*index];
        const auto stream = host.OpenFileForReading(JoinPath(folder, file.path));
        auto digest = host.NewSha256();
        if (!digest) {
            hashingUnavailable = true;
            ledger.Stop();
            return;
        }
        std::uint64_t read = 0;
        while (stream) {
            if (cancelled.load()) {
                ledger.Stop();
                return;
            }
            const auto got = stream->Read(buffer.data(), buffer.size());
            if (got == 0) {
                break;
            }
            digest->Add(buffer.data(), got);
            ledger.Advance(*index, read, read + got);
            read += got;
            progress(ledger.Progress());
        }
        const auto found = !stream                           ? FileFound::Missing
                           : digest->Finish() != file.sha256 ? FileFound::Changed
                                                             : FileFound::Same;
        ledger.Finish(*index, read, found);
        progress(ledger.Progress());
    }
}

}  // namespace

FullCheck FullCheckFiles(HostServices& host, const std::wstring& folder, const std::vector<ListedFile>& files,
                         const std::function<void(const CheckProgress&)>& progress, const std::atomic<bool>& cancelled,
                         unsigned workers) {
    std::vector<std::uint64_t> sizes(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        sizes[i] = files[i].size;
    }
    CheckLedger ledger(std::move(sizes));
    std::atomic<bool> hashingUnavailable{false};
    // Never more workers than files: a worker with nothing to take only costs a thread.
    const auto count =
        static_cast<unsigned>(std::min<std::size_t>(std::max(workers, 1U), std::max<std::size_t>(files.size(), 1)));
    host.RunWorkers(count, [&](unsigned) {
        CheckFilesInTurn(host, folder, files, ledger, progress, cancelled, hashingUnavailable);
    });
    FullCheck check;
    check.hashingUnavailable = hashingUnavailable.load();
    check.cancelled = !check.hashingUnavailable && ledger.Stopped();
    if (check.hashingUnavailable || check.cancelled) {
        return check;
    }
    for (const auto index : ledger.Problems()) {
        check.problems.push_back({files[index].path, ledger.Found(index) == FileFound::Missing});
    }
    // What an older version left: a listing of the game's own folders, no file read.
    auto left = FindLeftoverFiles(host, folder, files);
    check.problems.insert(check.problems.end(), left.begin(), left.end());
    return check;
}

}  // namespace velmora
