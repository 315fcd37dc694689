#pragma once

// What a Windows program or DLL asks of the loader, read from its file as data (never loaded):
// its machine, the DLLs it imports (at its start and delay-loaded) with the functions it takes
// from each by name, and the functions it exports. Every offset is checked against the file, and
// every count is capped, so a damaged or crafted file gives an answer or none, soon.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// IMAGE_FILE_MACHINE_AMD64 and _I386, _ARM64.
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;
inline constexpr std::uint16_t kMachineI386 = 0x014C;
inline constexpr std::uint16_t kMachineArm64 = 0xAA64;

struct ImportedDll {
    std::string name;                    // as the importer writes it ("VCRUNTIME140.dll")
    std::vector<std::string> functions;  // the ones taken by name (by ordinal: not named here)
    bool delayLoaded = false;
};

struct PeFacts {
    std::uint16_t machine = 0;
    bool isDll = false;
    std::vector<ImportedDll> imports;
    // The names it exports, in its table's order; `exportsRead` is false where the table could not be read.
    std::vector<std::string> exports;
    bool exportsRead = false;
};

// Where the file's bytes come from.
class PeSource {
public:
    virtual ~PeSource() = default;
    // Up to `count` bytes of the file at `offset` (fewer at its end); nothing when it cannot be read.
    [[nodiscard]] virtual std::optional<std::string> Read(std::uint64_t offset, std::size_t count) = 0;
};

// The file's facts, or nothing for a file that is no Windows program (no MZ and PE headers, or
// headers beyond its end). Tables that cannot be read leave their part empty.
[[nodiscard]] std::optional<PeFacts> ReadPeFacts(PeSource& source);

// The same over bytes in memory.
[[nodiscard]] std::optional<PeFacts> ReadPeFacts(const std::string& bytes);

// Whether `facts` exports `function` (exact, as the loader compares names).
[[nodiscard]] bool ExportsFunction(const PeFacts& facts, const std::string& function);

}  // namespace velmora
