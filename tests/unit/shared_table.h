#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/utf8_text.h"

namespace velmora::testing {

// A wide text as UTF-8, for messages and for the tables' bytes.
inline std::string EncodeUtf8(const std::wstring& text) {
    std::string bytes;
    for (const wchar_t c : text) {
        AppendUtf8(bytes, static_cast<char32_t>(c));
    }
    return bytes;
}

// The rows of a table in tests/data that the Python tests read too: one row a line, its columns
// UTF-8 text between tabs; blank lines and lines starting with "#" left out. None when the file
// cannot be opened.
inline std::optional<std::vector<std::vector<std::wstring>>> SharedTableRows(const std::string& path) {
    std::ifstream table(path, std::ios::binary);
    if (!table.is_open()) {
        return std::nullopt;
    }
    std::vector<std::vector<std::wstring>> rows;
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::wstring> columns;
        std::size_t start = 0;
        for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
            columns.push_back(DecodeUtf8Lossy(line.substr(start, tab - start)));
            start = tab + 1;
        }
        columns.push_back(DecodeUtf8Lossy(line.substr(start)));
        rows.push_back(std::move(columns));
    }
    return rows;
}

}  // namespace velmora::testing
