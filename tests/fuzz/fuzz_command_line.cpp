// The program's own command-line split and the argument scan over any command line.
#include <cstdlib>

#include "app/command_line_scan.h"
#include "fuzz_input.h"
#include "host/command_line_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring commandLine = velmora::fuzz::WideFromBytes(data, size);
    const auto arguments = velmora::SplitCommandLine(commandLine);
    // Element 0, the program, is always there, even for an empty line.
    if (arguments.empty()) {
        std::abort();
    }
    std::size_t total = 0;
    for (const auto& argument : arguments) {
        total += argument.size();
    }
    // Splitting only takes characters away (blanks, quotation marks, escaping backslashes).
    if (total > commandLine.size()) {
        std::abort();
    }
    const std::vector<std::wstring_view> views(arguments.begin(), arguments.end());
    const auto scan = velmora::ScanCommandLine(views);
    if (scan.passThrough.size() > arguments.size() - 1) {
        std::abort();
    }
    static_cast<void>(velmora::DecideLaunchMode(arguments.size(), scan));
    static_cast<void>(velmora::ExecutableDirectoryOf(commandLine));
    return 0;
}
