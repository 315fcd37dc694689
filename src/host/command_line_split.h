#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Splits a command line by the rules of CommandLineToArgvW, without loading
// shell32 (and with it user32), which costs every start dearly.
// Element 0 is the program: up to the next quotation mark when it starts with
// one, otherwise up to the first blank, with no escapes. In the arguments,
// blanks (space, tab) separate outside quotation marks, 2n backslashes before a
// quotation mark give n backslashes and the mark opens or closes quoting,
// 2n+1 give n backslashes and a literal mark, other backslashes are literal,
// and a third quotation mark in a row is a literal one.
// An empty command line gives one empty element.
[[nodiscard]] std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

}  // namespace velmora
