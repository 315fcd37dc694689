/*
 * Builds the single command-line string the engine is started with. BuildEngineCommandLine puts
 * the engine path first, lets the first pass-through argument decide whether the default arguments
 * follow, then adds the list through AppendArgument, which escapes each one.
 */
#include "engine/engine_command_line.h"

#include "host/folder_path.h"

namespace velmora {
namespace {

bool NeedsQuotes(std::wstring_view argument) {
    return argument.empty() || argument.find_first_of(L" \t\n\v\"") != std::wstring_view::npos;
}

// {"game.bin", "-x"} replaces the defaults, while {"-x", "game.bin"}, {""} and an empty list keep
// them.
bool UsesReplacementForm(const std::vector<std::wstring>& passThrough) {
    return !passThrough.empty() && !passThrough.front().empty() && passThrough.front().front() != L'-';
}

// Escapes nothing: the path must hold no quotation mark and not end in a backslash, which would
// escape the closing mark.
void AppendQuotedPath(std::wstring& commandLine, const std::wstring& path) {
    commandLine += L'"';
    commandLine += path;
    commandLine += L'"';
}

}  // namespace

void AppendArgument(std::wstring& commandLine, std::wstring_view argument, bool alwaysQuote) {
    if (!alwaysQuote && !NeedsQuotes(argument)) {
        commandLine += argument;
        return;
    }
    // Backslashes are literal except before a quotation mark, where they must be
    // doubled; the mark itself is escaped. A trailing backslash would otherwise
    // swallow the closing quotation mark and merge the following arguments.
    commandLine += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // One backslash before a mark becomes 1 * 2 + 1 = 3: the first two read back as one,
            // the third escapes the mark.
            commandLine.append(backslashes * 2 + 1, L'\\');
        } else {
            commandLine.append(backslashes, L'\\');
        }
        backslashes = 0;
        commandLine += c;
    }
    commandLine.append(backslashes * 2, L'\\');
    commandLine += L'"';
}

std::wstring BuildEngineCommandLine(const std::wstring& enginePath, const std::wstring& executableDirectory,
                                    const std::vector<std::wstring>& passThrough) {
    std::wstring commandLine;
    AppendQuotedPath(commandLine, enginePath);
    const bool replacement = UsesReplacementForm(passThrough);
    if (!replacement) {
        commandLine += L' ';
        AppendQuotedPath(commandLine, JoinPath(executableDirectory, L"out\\olm_test\\boot-linked.bin"));
        commandLine += L" --app0 ";
        AppendQuotedPath(commandLine, JoinPath(executableDirectory, L"WKZD58301"));
    }
    for (const auto& argument : passThrough) {
        commandLine += L' ';
        // After the defaults every argument is quoted; in the replacement form only those that
        // need it are.
        AppendArgument(commandLine, argument, !replacement);
    }
    return commandLine;
}

}  // namespace velmora
