// The reader of Windows programs' import and export tables over any bytes: the bytes as a file of
// their own, and the same bytes written over a well-formed program (a DLL importing and exporting
// names), so that the fuzzer starts from tables a real file has. Whatever the bytes, the answer
// keeps to the reader's caps and the file is read in few pages.
#include <cstdlib>
#include <string>

#include "engine/pe_image.h"
#include "../unit/pe_builder.h"

namespace {

class CountedBytes final : public velmora::PeSource {
public:
    explicit CountedBytes(const std::string& bytes) : bytes_(bytes) {}
    std::optional<std::string> Read(std::uint64_t offset, std::size_t count) override {
        ++reads;
        return offset >= bytes_.size() ? std::string() : bytes_.substr(static_cast<std::size_t>(offset), count);
    }
    int reads = 0;

private:
    const std::string& bytes_;
};

void Check(const std::string& bytes) {
    CountedBytes source(bytes);
    const auto facts = velmora::ReadPeFacts(source);
    if (source.reads > 256) {
        std::abort();
    }
    if (!facts) {
        return;
    }
    if (facts->imports.size() > 2048 || facts->exports.size() > 65536) {
        std::abort();
    }
    for (const auto& imported : facts->imports) {
        if (imported.name.empty() || imported.name.size() > 512 || imported.name.find('\0') != std::string::npos ||
            imported.functions.size() > 16384) {
            std::abort();
        }
    }
}

const std::string& WellFormed() {
    static const std::string bytes = velmora::testing::BuildPe(
        {velmora::kMachineAmd64, true,
         {{"VCRUNTIME140.dll", {"memcpy", "memset"}}, {"KERNEL32.dll", {"ExitProcess"}}},
         {{"XINPUT1_3.dll", {"XInputGetState"}}},
         {"Juega", "Para"}});
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    // The first two bytes say where in the well-formed program the rest goes.
    if (size >= 2) {
        std::string patched = WellFormed();
        const std::size_t at = (std::size_t{data[0]} | (std::size_t{data[1]} << 8U)) % patched.size();
        for (std::size_t i = 2; i < size && at + i - 2 < patched.size(); ++i) {
            patched[at + i - 2] = static_cast<char>(data[i]);
        }
        Check(patched);
    }
    return 0;
}
