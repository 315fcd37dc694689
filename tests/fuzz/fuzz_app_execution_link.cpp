// The reparse data of an App Execution Alias, as a file system would hand it over, whatever it holds.
#include <cstdlib>

#include "fuzz_input.h"
#include "launcher/app_execution_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reparsePoint(reinterpret_cast<const char*>(data), size);
    const auto linkData = velmora::AppExecutionLinkDataOf(reparsePoint);
    if (!linkData) {
        return 0;
    }
    // The data lies inside the buffer it was read from.
    if (linkData->data() < reparsePoint.data() ||
        linkData->data() + linkData->size() > reparsePoint.data() + reparsePoint.size()) {
        std::abort();
    }
    const auto link = velmora::ParseAppExecutionLink(*linkData);
    if (!link) {
        return 0;
    }
    static_cast<void>(velmora::IsPythonStoreRedirector(*link));
    static_cast<void>(velmora::LiesInWindowsAppsFolder(link->targetPath));
    return 0;
}
