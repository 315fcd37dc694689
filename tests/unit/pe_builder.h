/*
 * Builds a PE file as a string from a PeSpec, with one section that holds every table and name.
 * Build first reserves the descriptors at the section's start, then appends names and thunk tables
 * behind them and writes their addresses back with Put32. Addresses are RVAs counted from kBase,
 * and section_ is the state all these helpers share. The headers come last, because they need the
 * section's final size.
 */
#pragma once

// Small Windows programs and DLLs made in memory for the tests: the headers, one section, and the
// import, delay-load and export tables the loader reads. Nothing in them runs.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/pe_image.h"

namespace velmora::testing {

struct PeSpec {
    // Only kMachineI386 gives the 32-bit format; any other value gets the 64-bit headers and
    // 8-byte thunks.
    std::uint16_t machine = kMachineAmd64;
    bool dll = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> imports;       // DLL, functions by name
    std::vector<std::pair<std::string, std::vector<std::string>>> delayImports;  // the same, delay-loaded
    std::vector<std::string> exports;
};

class PeBuilder {
public:
    // The spec is kept by reference and must outlive the builder. Build is meant for one call,
    // since section_ is not emptied.
    explicit PeBuilder(const PeSpec& spec) : spec_(spec) {}

    [[nodiscard]] std::string Build() {
        const bool wide = spec_.machine != kMachineI386;
        const std::size_t thunk = wide ? 8 : 4;
        // The section's layout: the import descriptors, the delay-load ones, the export directory, then the rest.
        const std::uint32_t imports = kBase;
        // The extra entry stays zero and ends the table. One import and one delay import put the
        // delay table at 0x1028 and the export directory at 0x1068.
        const std::uint32_t delays = imports + static_cast<std::uint32_t>(20 * (spec_.imports.size() + 1));
        const std::uint32_t exports = delays + static_cast<std::uint32_t>(32 * (spec_.delayImports.size() + 1));
        // Put32 writes only over bytes that exist, so this room must be there before the first
        // name is appended. In the example it is 144 bytes.
        Reserve(exports + 40 - kBase);
        for (std::size_t i = 0; i < spec_.imports.size(); ++i) {
            const auto& [name, functions] = spec_.imports[i];
            const std::uint32_t table = Thunks(functions, thunk);
            const std::uint32_t at = imports + static_cast<std::uint32_t>(20 * i);
            Put32(at, table);
            Put32(at + 12, String(name));
            // The name table at offset 0 and the address table at 16 are the same one, as both
            // hold the same values in a file not yet loaded.
            Put32(at + 16, table);
        }
        for (std::size_t i = 0; i < spec_.delayImports.size(); ++i) {
            const auto& [name, functions] = spec_.delayImports[i];
            const std::uint32_t table = Thunks(functions, thunk);
            const std::uint32_t at = delays + static_cast<std::uint32_t>(32 * i);
            Put32(at, 1);  // addresses are RVAs
            Put32(at + 4, String(name));
            // Eight zero bytes are room for the module handle, enough for either pointer size.
            Put32(at + 8, Zeros(8));
            Put32(at + 12, table);
            Put32(at + 16, table);
        }
        if (!spec_.exports.empty()) {
            const auto count = static_cast<std::uint32_t>(spec_.exports.size());
            const std::uint32_t functions = Zeros(4 * count);
            const std::uint32_t names = Zeros(4 * count);
            const std::uint32_t ordinals = Zeros(2 * count);
            for (std::uint32_t i = 0; i < count; ++i) {
                // Every export points at the section's start. That lies before the export
                // directory, so it is not read as a forwarder to another DLL.
                Put32(functions + 4 * i, kBase);
                Put32(names + 4 * i, String(spec_.exports[i]));
                // Each name's index into the function table. Only the low byte is written, so it
                // holds for indexes up to 255.
                section_[ordinals + 2 * i - kBase] = static_cast<char>(i);
            }
            Put32(exports + 12, String("export.dll"));
            // Ordinals count from 1, so the first export has ordinal 1 although its index is 0.
            Put32(exports + 16, 1);
            Put32(exports + 20, count);
            Put32(exports + 24, count);
            Put32(exports + 28, functions);
            Put32(exports + 32, names);
            Put32(exports + 36, ordinals);
        }
        // The headers fill exactly 0x200 bytes, so RVA 0x1028 is found at file offset 0x228.
        return Headers(wide, imports, delays, exports) + Padded(section_);
    }

private:
    static constexpr std::uint32_t kBase = 0x1000;  // the section's address
    static constexpr std::uint32_t kFileAlignment = 0x200;

    void Reserve(std::size_t size) { section_.resize(section_.size() + size, '\0'); }

    std::uint32_t Zeros(std::size_t size) {
        const auto at = static_cast<std::uint32_t>(kBase + section_.size());
        Reserve(size);
        return at;
    }

    std::uint32_t String(const std::string& text) {
        const auto at = static_cast<std::uint32_t>(kBase + section_.size());
        section_ += text;
        section_ += '\0';
        return at;
    }

    // An import name table: each function's hint and name, then the table itself, zero-ended.
    std::uint32_t Thunks(const std::vector<std::string>& functions, std::size_t width) {
        std::vector<std::uint32_t> named;
        for (const auto& function : functions) {
            // The name must follow its two hint bytes directly, since the address kept is that of
            // the hint and the loader reads the name right behind it.
            named.push_back(Zeros(2));
            static_cast<void>(String(function));
        }
        // The table is one entry longer than the functions, and that entry stays zero as its end.
        // In 8-byte entries Put32 fills the lower half; the clear top bit means an import by name.
        const std::uint32_t table = Zeros(width * (functions.size() + 1));
        for (std::size_t i = 0; i < named.size(); ++i) {
            Put32(static_cast<std::uint32_t>(table + width * i), named[i]);
        }
        return table;
    }

    void Put32(std::uint32_t rva, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            section_[rva - kBase + static_cast<std::uint32_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFFU);
        }
    }

    // `bytes` little-endian bytes of `value`, zeros past its eighth.
    static void Append(std::string& out, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // The test on i also keeps the shift below 64 bits, past which it would be undefined.
            out += i < 8 ? static_cast<char>((value >> (8 * i)) & 0xFFU) : '\0';
        }
    }

    static std::string Padded(std::string bytes) {
        // Rounds up to the next multiple of 0x200: 144 bytes become 512, and 512 stay 512.
        bytes.resize((bytes.size() + kFileAlignment - 1) / kFileAlignment * kFileAlignment, '\0');
        return bytes;
    }

    std::string Headers(bool wide, std::uint32_t imports, std::uint32_t delays, std::uint32_t exports) const {
        std::string out = "MZ";
        out.resize(0x3C, '\0');
        // The offset of the PE signature, which follows directly at 0x40.
        Append(out, 0x40, 4);
        // The length is given because the literal holds zeros; without it the string would end
        // after "PE".
        out += std::string("PE\0\0", 4);
        // The sixteen directories take 128 bytes, after 112 bytes of fields in the 64-bit format
        // or 96 in the 32-bit one.
        const std::uint16_t optionalSize = wide ? 240 : 224;
        Append(out, spec_.machine, 2);
        Append(out, 1, 2);  // one section
        Append(out, 0, 12);
        Append(out, optionalSize, 2);
        Append(out, spec_.dll ? 0x2022 : 0x0022, 2);
        const std::size_t optionalAt = out.size();
        Append(out, wide ? 0x20B : 0x10B, 2);
        // The image base starts at 24 with 8 bytes or at 28 with 4. Both end at 32, so the fields
        // up to offset 72 need no cases.
        out.resize(optionalAt + (wide ? 24 : 28), '\0');
        Append(out, wide ? 0x140000000ULL : 0x400000ULL, wide ? 8 : 4);
        Append(out, 0x1000, 4);  // section alignment
        Append(out, kFileAlignment, 4);
        out.resize(optionalAt + 56, '\0');
        const auto sectionSize = static_cast<std::uint32_t>(Padded(section_).size());
        // The image's size is rounded to whole pages: a section of 0x200 bytes gives 0x2000 with
        // the headers' page.
        Append(out, kBase + ((sectionSize + 0xFFFU) & ~0xFFFU), 4);  // size of image
        Append(out, kFileAlignment, 4);                              // size of headers
        out.resize(optionalAt + (wide ? 108 : 92), '\0');
        Append(out, 16, 4);
        // The position is the meaning: 0 is exports, 1 imports and 13 delay imports. An empty list
        // leaves its address 0, which marks the table as absent.
        const std::pair<std::uint32_t, std::uint32_t> directories[16] = {
            {spec_.exports.empty() ? 0 : exports, 40},
            {spec_.imports.empty() ? 0 : imports, static_cast<std::uint32_t>(20 * (spec_.imports.size() + 1))},
            {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
            {spec_.delayImports.empty() ? 0 : delays, static_cast<std::uint32_t>(32 * (spec_.delayImports.size() + 1))},
            {}, {}};
        for (const auto& [rva, size] : directories) {
            Append(out, rva, 4);
            Append(out, size, 4);
        }
        out += std::string(".rdata\0\0", 8);
        // The size in memory is the unpadded one, while the size in the file further on has to be
        // a multiple of the file alignment.
        Append(out, section_.size(), 4);
        Append(out, kBase, 4);
        Append(out, sectionSize, 4);
        Append(out, kFileAlignment, 4);
        Append(out, 0, 16);
        out.resize(kFileAlignment, '\0');
        return out;
    }

    const PeSpec& spec_;
    std::string section_;
};

// The builder lives only within this call, so a temporary spec is fine here.
[[nodiscard]] inline std::string BuildPe(const PeSpec& spec) { return PeBuilder(spec).Build(); }

}  // namespace velmora::testing
