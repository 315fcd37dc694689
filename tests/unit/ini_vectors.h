#pragma once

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

}  // namespace velmora::testing
