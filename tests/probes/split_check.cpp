// Compares the program's own command-line split with CommandLineToArgvW on
// fixed tricky lines and many random ones. Prints each difference and exits
// with the number of differences (0: the two agree).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "host/command_line_split.h"
#include "wide_text.h"

namespace {

// The reference side of the comparison. The strings are copied out before LocalFree, because argv
// and its texts share the block being freed.
std::vector<std::wstring> SystemSplit(const std::wstring& line) {
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> result(argv, argv + count);
    ::LocalFree(argv);
    return result;
}

}  // namespace

int wmain() {
    // No empty line belongs here: for one, CommandLineToArgvW returns the running program's path
    // instead of splitting anything.
    std::vector<std::wstring> lines = {
        L"Velmora.exe",
        L"\"C:\\Mis Juegos\\Velmora.exe\" --play",
        L"\"C:\\dir\\\" x",
        L"prog\"a b\" c",
        L"p  a\t\tb   ",
        L"p \"\"",
        L"p \"\" \"\"",
        L"p \"a b\"c d",
        L"p a\\b\\\\c",
        L"p \"C:\\saves\\\\\" y",
        L"p \"C:\\saves\\\" y",
        L"p a\\\"b",
        L"p a\\\\\\\"b",
        L"p a\\\\\"b c\"",
        L"p \"a\"\"b\"",
        L"p \"\"\"",
        L"p \"\"\"\"",
        L"p \"\"\"\" x",
        L"p \"a",
        L"p \u00f1and\u00fa \"\u00dcn\u00ef c\u00f6d\u00e9\"",
        L" p",
    };
    // A fixed seed gives the same lines on each run, so a printed difference can be reproduced.
    std::mt19937 random(1215);
    const std::wstring alphabet = L"a \t\"\\";
    for (int i = 0; i < 20000; ++i) {
        // Element 0 follows rules of its own, so about half the lines start with a bare name and
        // half with a quoted one that holds a space.
        std::wstring line = (random() % 2) ? L"p " : L"\"p q\" ";
        const auto length = random() % 12;
        for (std::size_t j = 0; j < length; ++j) {
            line += alphabet[random() % alphabet.size()];
        }
        lines.push_back(line);
    }
    int differences = 0;
    for (const auto& line : lines) {
        if (velmora::SplitCommandLine(line) != SystemSplit(line)) {
            // Escaped, so that tabs, quotes and backslashes in the line can be told apart in the
            // output.
            std::printf("differs: %s\n", JsonString(line).c_str());
            ++differences;
        }
    }
    std::printf("%zu lines, %d differences\n", lines.size(), differences);
    // The exit code stops at 100, while the line above prints the full count: 250 differences
    // print as 250 and return 100.
    return differences > 100 ? 100 : differences;
}
