#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// One lookup of the shared table in tests/data/ini_vectors.txt.
struct IniVector {
    std::string name;
    std::wstring key;
    std::wstring defaultValue;
    std::wstring expected;
    std::string content;
};

[[nodiscard]] std::vector<IniVector> LoadIniVectors(const std::string& path);

// One change of the shared table in tests/data/ini_edits.txt: none after when it is refused.
struct IniEditCase {
    std::string name;
    std::wstring key;
    std::wstring value;
    std::string before;
    std::optional<std::string> after;
};

[[nodiscard]] std::vector<IniEditCase> LoadIniEdits(const std::string& path);

}  // namespace velmora::testing
