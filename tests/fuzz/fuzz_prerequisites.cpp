// The reader of a game's list of prerequisites over any bytes: whatever they hold, no installer
// it takes lies outside the prerequisites folder or is no program, and it takes few.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/prerequisites.h"
#include "host/ascii_case.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto found = velmora::ReadPrerequisites(std::string_view(reinterpret_cast<const char*>(data), size));
    if (found.size() > 32) {
        std::abort();
    }
    for (const auto& prerequisite : found) {
        const auto& installer = prerequisite.installer;
        if (prerequisite.name.empty() || installer.find(L':') != std::wstring::npos || installer.front() == L'\\' ||
            installer.front() == L'/' || !velmora::FoldedAscii(installer).ends_with(L".exe")) {
            std::abort();
        }
        // No part of it is "..", ".", or what Windows trims to one of them ("...", ". .").
        std::size_t start = 0;
        while (start <= installer.size()) {
            const auto end = std::min(installer.find_first_of(L"\\/", start), installer.size());
            const auto part = std::wstring_view(installer).substr(start, end - start);
            if (part.find_first_not_of(L". ") == std::wstring_view::npos) {
                std::abort();
            }
            start = end + 1;
        }
    }
    return 0;
}
