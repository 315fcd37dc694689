// The engine's command line from any pass-through arguments (separated by NUL characters in
// the input): split again by the rules the engine reads it with, it must give back exactly the
// engine path, the default arguments when the form has them, and the arguments as they were.
// A line longer than Windows takes is refused before any start, so it is not checked here.
#include <cstdlib>

#include "engine/engine_command_line.h"
#include "fuzz_input.h"
#include "host/command_line_split.h"
#include "host/host_services.h"

namespace {

const std::wstring kDirectory = L"C:\\Juegos\\Mi juego";
const std::wstring kEngine = kDirectory + L"\\bin\\olm_engine.exe";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = velmora::fuzz::WideFromBytes(data, size);
    std::vector<std::wstring> passThrough;
    if (!text.empty()) {
        passThrough = velmora::fuzz::SplitAtNul(text);
    }
    const auto commandLine = velmora::BuildEngineCommandLine(kEngine, kDirectory, passThrough);
    if (commandLine.size() > velmora::kMaxCommandLineLength) {
        return 0;
    }
    std::vector<std::wstring> expected{kEngine};
    const bool replacement = !passThrough.empty() && !passThrough[0].empty() && passThrough[0][0] != L'-';
    if (!replacement) {
        expected.insert(expected.end(),
                        {kDirectory + L"\\out\\olm_test\\boot-linked.bin", L"--app0", kDirectory + L"\\WKZD58301"});
    }
    expected.insert(expected.end(), passThrough.begin(), passThrough.end());
    if (velmora::SplitCommandLine(commandLine) != expected) {
        std::abort();
    }
    return 0;
}
