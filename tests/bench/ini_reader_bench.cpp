// How long the engine's five settings lookups take: in an 8 MB settings file
// whose entries stand at its very end, in a 30-byte file, and, for scale, one
// plain block read of the 8 MB file's bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fake_host_services.h"
#include "settings/ini_reader.h"

namespace {

// The large file holds these five keys, while the small one spells only rcas and fps_limit this
// way.
constexpr std::array<const wchar_t*, 5> kKeys = {L"rcas", L"anisotropy", L"frames_queued", L"async_shaders",
                                                 L"fps_limit"};

// The temporary stream closes at the end of its statement, so the bytes are handed over before the
// path is returned. Binary mode keeps each \n a single byte.
std::filesystem::path WriteFile(const char* name, const std::string& bytes) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Built on the first call only; later calls return the same path.
const std::filesystem::path& LargeFile() {
    static const auto path = [] {
        std::string bytes;
        // The 200 spare bytes cover the last filler line's overshoot (under 60) and the 66 bytes
        // of entries, so the string never regrows.
        bytes.reserve(8 * 1024 * 1024 + 200);
        for (int i = 0; bytes.size() < 8 * 1024 * 1024; ++i) {
            bytes += "unrelated_setting_" + std::to_string(i) + " = some longer value of this line\n";
        }
        bytes += "rcas=0\nanisotropy=16\nframes_queued=2\nasync_shaders=0\nfps_limit=30\n";
        return WriteFile("velmora-bench-large.ini", bytes);
    }();
    return path;
}

const std::filesystem::path& SmallFile() {
    static const auto path = WriteFile("velmora-bench-small.ini", "rcas=0\nfps_limit=30\nanisotrop=8\n");
    return path;
}

// The file argument is evaluated before the call, so creating the file stays outside the timed
// loop.
void FiveLookups(benchmark::State& state, const std::filesystem::path& file) {
    velmora::testing::FakeHostServices host;
    host.readRealFiles = true;
    const std::wstring path = file.wstring();
    for (auto _ : state) {
        for (const auto* key : kKeys) {
            benchmark::DoNotOptimize(velmora::ReadIniValue(host, path, key, L"1"));
        }
        // Emptied every round so that entries cannot pile up over the iterations; this is timed
        // too.
        host.calls.clear();
    }
    // Counts the whole file once per key: 8 MB gives about 40 MB an iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 5 *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void BM_FiveLookupsIn8MegabyteFile(benchmark::State& state) {
    FiveLookups(state, LargeFile());
}
void BM_FiveLookupsIn30ByteFile(benchmark::State& state) {
    FiveLookups(state, SmallFile());
}

void BM_PlainReadOf8MegabyteFile(benchmark::State& state) {
    std::string block(64 * 1024, '\0');
    for (auto _ : state) {
        std::FILE* file = std::fopen(LargeFile().c_str(), "rb");
        std::size_t total = 0;
        // About 128 full blocks, then a short one; a count of 0 ends the loop.
        while (const auto n = std::fread(block.data(), 1, block.size(), file)) {
            total += n;
        }
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    // Counted once, against five times in FiveLookups, so the rates compare per pass over the
    // file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(LargeFile())));
}

}  // namespace

BENCHMARK(BM_FiveLookupsIn8MegabyteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveLookupsIn30ByteFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainReadOf8MegabyteFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
