// The reader of the list of the game's files over any bytes: every entry it keeps names a file
// inside the game's folder at a size a file can have, and the same list reads alike whole and as
// the bytes up to its last line end.
#include <cstdlib>
#include <string_view>

#include "engine/installation_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto list = velmora::ParseFileList(bytes);
    for (const auto& file : list.files) {
        if (!velmora::IsGameFilePath(file.path) || file.size > 0x7FFFFFFFFFFFFFFFU || file.sha256.size() != 64) {
            std::abort();
        }
    }
    // A line without its end is read as one with it: what follows a list's last "\n" reads alike.
    const auto end = bytes.rfind('\n');
    if (end != std::string_view::npos && end + 1 == bytes.size()) {
        const auto again = velmora::ParseFileList(bytes.substr(0, end));
        if (again.files.size() != list.files.size() || again.notGameFiles != list.notGameFiles) {
            std::abort();
        }
    }
    return 0;
}
