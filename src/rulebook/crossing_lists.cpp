#include "rulebook/crossing_lists.h"

#include "host/utf8_text.h"
#include "rulebook/crossing.h"

namespace velmora::rulebook {

std::vector<ListedFileProblem> ProblemsOf(std::string_view lines) {
    std::vector<ListedFileProblem> problems;
    for (const auto line : LinesOf(lines)) {
        if (line.size() > 2 && (line[0] == 'M' || line[0] == 'C') && line[1] == ' ') {
            problems.push_back({DecodeUtf8Lossy(line.substr(2)), line[0] == 'M'});
        }
    }
    return problems;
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
        values.push_back({DecodeUtf8Lossy(line.substr(0, equals)), DecodeUtf8Lossy(line.substr(equals + 1))});
    }
    return values;
}

}  // namespace velmora::rulebook
