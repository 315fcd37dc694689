#pragma once

// "Comprobar archivos": every listed file hashed whole, several at once where the disk allows.
// Both windows run it through the ledger below, so that which file is read next, how far the
// check has come and what it found are decided in one place, whoever reads and hashes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/installation_check.h"
#include "host/host_services.h"

namespace velmora {

// How many files a check reads at once: one a processor, a few at most, where the game's disk has
// no seek penalty; on a spinning disk, a network share or a disk Windows says nothing of, one at a
// time, as reading two files at once there only sends the head back and forth.
inline constexpr unsigned kMostCheckWorkers = 4;
[[nodiscard]] unsigned CheckWorkers(DiskSeeks seeks, unsigned processors);

// What a check found of one file.
enum class FileFound : unsigned char { NotYet, Same, Missing, Changed };

// The shared account of one check, safe to use from every worker at once: the files are handed
// out in the list's order, each to one worker; the bytes count at most to each file's listed size,
// so the total is never passed; what was found is given in the list's order, however the workers
// finished.
class CheckLedger {
public:
    explicit CheckLedger(std::vector<std::uint64_t> sizes);

    // The next file to read, none when every file is taken or the check was stopped.
    [[nodiscard]] std::optional<std::size_t> Take();
    // A worker has read file `index` from `from` bytes to `to` bytes.
    void Advance(std::size_t index, std::uint64_t from, std::uint64_t to);
    // A worker is done with file `index`, having read `read` bytes of it; it now counts whole.
    void Finish(std::size_t index, std::uint64_t read, FileFound found);
    // No file is handed out any more.
    void Stop();

    [[nodiscard]] bool Stopped() const;
    [[nodiscard]] CheckProgress Progress() const;
    // The files missing or changed, in the list's order, by their index.
    [[nodiscard]] std::vector<std::size_t> Problems() const;
    // What was found of file `index`; NotYet for one not finished or out of range.
    [[nodiscard]] FileFound Found(std::size_t index) const;

private:
    void Count(std::uint64_t bytes);

    std::vector<std::uint64_t> sizes_;
    std::unique_ptr<std::atomic<FileFound>[]> found_;
    std::uint64_t bytesTotal_ = 0;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> filesDone_{0};
    std::atomic<std::uint64_t> bytesDone_{0};
    std::atomic<bool> stopped_{false};
};

// Hashes every listed file with the system's own SHA-256, a piece at a time, `workers` files at
// once (at least one), telling `progress` after each piece from whichever worker read it; stops as
// soon as `cancelled` is set (it is read from other threads). A file that cannot be read counts as
// missing.
[[nodiscard]] FullCheck FullCheckFiles(HostServices& host, const std::wstring& folder,
                                       const std::vector<ListedFile>& files,
                                       const std::function<void(const CheckProgress&)>& progress,
                                       const std::atomic<bool>& cancelled, unsigned workers = 1);

// The workers a check of this folder gets on this machine.
[[nodiscard]] unsigned CheckWorkersFor(HostServices& host, const std::wstring& folder);

}  // namespace velmora
