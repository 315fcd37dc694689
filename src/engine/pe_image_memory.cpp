// The PE reader over bytes in memory, for the tests and the fuzz target: the programs read files.
#include "engine/pe_image.h"

namespace velmora {

std::optional<PeFacts> ReadPeFacts(const std::string& bytes) {
    class Memory final : public PeSource {
    public:
        explicit Memory(const std::string& bytes) : bytes_(bytes) {}
        std::optional<std::string> Read(std::uint64_t offset, std::size_t count) override {
            return offset >= bytes_.size() ? std::string() : bytes_.substr(static_cast<std::size_t>(offset), count);
        }

    private:
        const std::string& bytes_;
    } memory(bytes);
    return ReadPeFacts(memory);
}

}  // namespace velmora
