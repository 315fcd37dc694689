#pragma once

// The files a studio asks every report to carry ("user\logs\*.log"): the engine's own logs, which
// support would otherwise ask a player for, one message at a time.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_services.h"

namespace velmora {

// One of them: a folder below the game's ("" for the game's own) and a name that may hold * (any
// run of characters) and ? (any one).
struct ReportFilePattern {
    std::wstring folder;
    std::wstring name;
};

// The patterns of the release's setting, separated by ";", with / read as \. One that could reach
// outside the game's folder (a drive, a root, "..", a stream, a device) or holds a wildcard in its
// folder is left out.
[[nodiscard]] std::vector<ReportFilePattern> ReportFilePatternsOf(std::wstring_view setting);

// Whether a file's name matches a pattern's name, letters A to Z of either case alike, as
// Windows' own names compare.
[[nodiscard]] bool MatchesNamePattern(std::wstring_view name, std::wstring_view pattern);

// The folders the patterns name, each once, letter case aside ("" for the game's own).
[[nodiscard]] std::vector<std::wstring> ReportFileFolders(const std::vector<ReportFilePattern>& patterns);

// At most this many files go into one report, and of each its last kReportFileShown bytes.
inline constexpr std::size_t kReportFilesMost = 20;
inline constexpr std::size_t kReportFileShown = 256 * 1024;

// The files the report carries, as paths relative to the game's folder: of each pattern in turn,
// the files of its folder whose name matches (never a folder, never a link, which may lead
// outside the game's folder), in the order of their names, each once, at most kReportFilesMost.
[[nodiscard]] std::vector<std::wstring> ChooseReportFiles(const std::vector<ReportFilePattern>& patterns,
                                                          const std::vector<ListedFolder>& listed);

// One of the files as the report shows it: its end, or none where it could not be read.
struct ReportedFile {
    std::wstring path;  // relative to the game's folder
    std::optional<FileTail> tail;
};

// Lists the patterns' folders and reads the end of each chosen file.
[[nodiscard]] std::vector<ReportedFile> GatherReportFiles(HostServices& host, const std::wstring& folder,
                                                          const std::vector<ReportFilePattern>& patterns);

// The report's section of them; nothing where the studio named none, or none was there.
[[nodiscard]] std::wstring ReportFilesSection(const std::vector<ReportFilePattern>& patterns,
                                              const std::vector<ReportedFile>& files);

}  // namespace velmora
