/*
 * Finds the engine's executable and turns the plan's rows into environment variables of this
 * process. Paths are built from the executable folder, and one function resolves a row to its
 * value. Both the start, which writes the values, and the report, which only lists the settings'
 * rows, go through it, so the two read the settings alike.
 */
#include "engine/engine_environment.h"

#include "engine/engine_environment_plan.h"

#include <array>

#include "host/folder_path.h"
#include "settings/ini_reader.h"

namespace velmora {
namespace {

using engine_plan::EnvironmentRow;
using engine_plan::FrameLimitOf;
using engine_plan::kEngineEnvironmentPlan;
using engine_plan::RowSource;

std::wstring EngineCandidateInBin(const std::wstring& executableDirectory) {
    return JoinPath(BinDirectoryOf(executableDirectory), L"olm_engine.exe");
}

std::wstring EngineCandidateBeside(const std::wstring& executableDirectory) {
    return JoinPath(executableDirectory, L"olm.exe");
}

// An empty optional stands for a variable to take away, which differs from one set to an empty
// text.
std::optional<std::wstring> ValueOf(HostServices& host, const EnvironmentRow& row,
                                    const std::wstring& executableDirectory) {
    switch (row.source) {
        case RowSource::SearchPath:
            // The row's text brings its own semicolons: for C:\Game this gives
            // C:\Game\bin;C:\msys64\clang64\bin; and then the current PATH. Applying the plan
            // again would prepend both folders a second time.
            return BinDirectoryOf(executableDirectory) + row.text + host.ReadEnvironmentVariable(L"PATH");
        case RowSource::Fixed:
            return std::wstring(row.text);
        case RowSource::PathBeside:
            return JoinPath(executableDirectory, row.text);
        case RowSource::Setting:
            return ReadIniValue(host, SettingsFileOf(executableDirectory), row.text, row.fallback);
        case RowSource::FrameLimit:
            // Any text other than 30 or 60 becomes 60, so a setting of 144 does too.
            return FrameLimitOf(ReadIniValue(host, SettingsFileOf(executableDirectory), row.text, row.fallback));
        case RowSource::Removed:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::wstring BinDirectoryOf(const std::wstring& executableDirectory) {
    return JoinPath(executableDirectory, L"bin");
}

std::array<std::wstring, 2> EngineCandidates(const std::wstring& executableDirectory) {
    return {EngineCandidateInBin(executableDirectory), EngineCandidateBeside(executableDirectory)};
}

std::optional<std::wstring> LocateEngine(HostServices& host, const std::wstring& executableDirectory,
                                         const std::wstring& programPath) {
    // A rejected candidate does not end the search: with nothing in bin and the program itself
    // running as olm.exe, both are passed over and the result is empty.
    for (const auto& candidate : EngineCandidates(executableDirectory)) {
        // The program itself under the engine's name would start itself again, without end.
        if (host.PathExists(candidate) && !host.IsSameFile(candidate, programPath)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::wstring SettingsFileOf(const std::wstring& executableDirectory) {
    return JoinPath(executableDirectory, L"olm.ini");
}

std::vector<std::pair<std::wstring, std::wstring>> EngineSettingValues(HostServices& host,
                                                                       const std::wstring& executableDirectory) {
    std::vector<std::pair<std::wstring, std::wstring>> values;
    for (const auto& row : kEngineEnvironmentPlan) {
        if (row.source == RowSource::Setting || row.source == RowSource::FrameLimit) {
            // These two sources always resolve to a text, so `value_or` only unwraps the optional.
            values.emplace_back(row.variable, ValueOf(host, row, executableDirectory).value_or(L""));
        }
    }
    return values;
}

void PrepareEngineEnvironment(HostServices& host, const std::wstring& executableDirectory) {
    host.SetDllSearchDirectory(BinDirectoryOf(executableDirectory));
    for (const auto& row : kEngineEnvironmentPlan) {
        // The value is worked out before the write, so the PATH row still reads the previous PATH.
        host.WriteEnvironmentVariable(row.variable, ValueOf(host, row, executableDirectory));
    }
}

}  // namespace velmora
