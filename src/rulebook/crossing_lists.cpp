/*
 * Turns line-based UTF-8 text into the core's lists of file problems, folder entries, names and
 * settings. Each parser splits its text with LinesOf, checks a line's shape on the raw bytes, and
 * only then decodes the parts it keeps. They share no state and can be called in any order.
 */
#include "rulebook/crossing_lists.h"

#include "host/utf8_text.h"
#include "rulebook/crossing.h"

namespace velmora::rulebook {

std::vector<ListedFileProblem> ProblemsOf(std::string_view lines) {
    std::vector<ListedFileProblem> problems;
    for (const auto line : LinesOf(lines)) {
        // M missing, C changed, S a leftover (left by another version).
        if (line.size() > 2 && (line[0] == 'M' || line[0] == 'C' || line[0] == 'S') && line[1] == ' ') {
            // "C a.dll" sets neither flag, so a changed file is one that is neither missing nor
            // left over.
            problems.push_back({DecodeUtf8Lossy(line.substr(2)), line[0] == 'M', line[0] == 'S'});
        }
    }
    return problems;
}

std::vector<ListedFolder> ListingOf(std::string_view lines) {
    std::vector<ListedFolder> listed;
    for (const auto line : LinesOf(lines)) {
        const auto first = line.find('\t');
        const auto second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos) {
            continue;
        }
        auto folder = DecodeUtf8Lossy(line.substr(0, first));
        const auto kind = line.substr(second + 1);
        FolderEntry entry{DecodeUtf8Lossy(line.substr(first + 1, second - first - 1)), kind == "d", kind == "l", 0};
        // Only neighbouring lines are grouped: folders a, a, b, a give three items, the last a
        // second "a". The empty check must come first, because back() needs an element.
        if (listed.empty() || listed.back().folder != folder) {
            listed.push_back({std::move(folder), {}});
        }
        listed.back().entries.push_back(std::move(entry));
    }
    return listed;
}

PlayerNames PlayerNamesOf(std::string_view lines) {
    PlayerNames names;
    for (const auto line : LinesOf(lines)) {
        if (line.size() < 2 || line[1] != ' ') {
            continue;
        }
        const auto name = DecodeUtf8Lossy(line.substr(2));
        if (line[0] == 'P') {
            names.profileSpellings.push_back(name);
        } else if (line[0] == 'A') {
            // A repeated line replaces the earlier name, while profile spellings accumulate.
            names.accountName = name;
        } else if (line[0] == 'C') {
            names.computerName = name;
        }
    }
    return names;
}

std::vector<SettingValue> SettingValuesOf(std::string_view lines) {
    std::vector<SettingValue> values;
    for (const auto line : LinesOf(lines)) {
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        // Splitting at the first "=" turns "a=b=c" into key "a" and value "b=c"; "a=" keeps an
        // empty value.
        values.push_back({DecodeUtf8Lossy(line.substr(0, equals)), DecodeUtf8Lossy(line.substr(equals + 1))});
    }
    return values;
}

}  // namespace velmora::rulebook
