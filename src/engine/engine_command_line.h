#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// One argument as the engine's command-line parser will read it back unchanged:
// always in quotation marks when `alwaysQuote`, otherwise only when it needs them.
void AppendArgument(std::wstring& commandLine, std::wstring_view argument, bool alwaysQuote);

// The quoted engine path followed by the default arguments (boot image, --app0
// and the application root) and the pass-through list, or by the pass-through
// list alone when its first element is a non-empty text not starting with "-".
[[nodiscard]] std::wstring BuildEngineCommandLine(const std::wstring& enginePath,
                                                  const std::wstring& executableDirectory,
                                                  const std::vector<std::wstring>& passThrough);

}  // namespace velmora
