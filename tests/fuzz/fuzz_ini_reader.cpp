// The settings reader over any file and any key: the first byte gives the key's length, the
// key follows (one character a byte, as keys are ASCII), then the file's bytes. The same file
// read in pieces of one byte and in whole blocks must give the same value.
#include <cstdlib>

#include "fuzz_input.h"
#include "settings/ini_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t keyLength = data[0] % 24U;
    if (size < 1 + keyLength) {
        return 0;
    }
    std::wstring key;
    for (std::size_t i = 0; i < keyLength; ++i) {
        key.push_back(static_cast<wchar_t>(data[1 + i]));
    }
    const std::string_view file(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);

    velmora::fuzz::PieceStream whole(file, file.size() + 1);
    velmora::fuzz::PieceStream bytewise(file, 1);
    const auto fromWhole = velmora::FindIniValue(whole, key);
    const auto fromBytes = velmora::FindIniValue(bytewise, key);
    if (fromWhole != fromBytes) {
        std::abort();
    }
    return 0;
}
