/*
 * Loads the test tables that hold ini lookups and ini edits, one case a line. LoadTable splits
 * each line into five raw fields, and the two public loaders then turn the escapes into bytes and,
 * where a case needs wide text, widen those bytes one by one. Splitting comes before unescaping,
 * so an escaped line break cannot end a row. A malformed table throws instead of dropping the
 * case.
 */
#include "ini_vectors.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace velmora::testing {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw std::runtime_error("bad hex digit in ini vectors");
}

std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out.push_back(field[i]);
            continue;
        }
        // at() throws when a backslash ends the field, so a half-written escape is not passed
        // over.
        const char next = field.at(++i);
        switch (next) {
            case '\\':
                out.push_back('\\');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case '0':
                out.push_back('\0');
                break;
            case 'x': {
                // "\x4F" gives 4 * 16 + 15 = 79, the byte of 'O'. Exactly two digits are read, and
                // at() throws if the field ends before them.
                const int value = HexDigit(field.at(i + 1)) * 16 + HexDigit(field.at(i + 2));
                out.push_back(static_cast<char>(value));
                // Skips the two digits; the loop's own increment then leaves the last of them.
                i += 2;
                break;
            }
            default:
                throw std::runtime_error("bad escape in ini vectors: " + field);
        }
    }
    return out;
}

std::wstring AsCharacters(const std::string& bytes) {
    std::wstring text;
    for (const char byte : bytes) {
        // Going through unsigned char keeps byte 0xE9 as character 0xE9. Where char is signed, a
        // direct cast would extend the sign and give another character.
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    }
    return text;
}

// The cases of a table: five fields a line, separated by " | "; "#" lines and blank lines are none.
std::vector<std::vector<std::string>> LoadTable(const std::string& path) {
    // Binary mode leaves a CR in the line, where it would become part of the fifth field, so the
    // tables need plain LF line ends.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Only the first four separators split, so the fifth field may itself contain " | ".
        // Fields are not trimmed: an empty one is written as two blanks between its bars.
        for (int i = 0; i < 4; ++i) {
            const auto bar = line.find(" | ", start);
            if (bar == std::string::npos) {
                throw std::runtime_error("malformed table line: " + line);
            }
            fields.push_back(line.substr(start, bar - start));
            start = bar + 3;
        }
        fields.push_back(line.substr(start));
        rows.push_back(std::move(fields));
    }
    return rows;
}

}  // namespace

std::vector<IniVector> LoadIniVectors(const std::string& path) {
    std::vector<IniVector> vectors;
    for (const auto& fields : LoadTable(path)) {
        vectors.push_back({fields[0], AsCharacters(Unescape(fields[1])), AsCharacters(Unescape(fields[2])),
                           AsCharacters(Unescape(fields[3])), Unescape(fields[4])});
    }
    return vectors;
}

std::vector<IniEditCase> LoadIniEdits(const std::string& path) {
    std::vector<IniEditCase> edits;
    for (const auto& fields : LoadTable(path)) {
        // The raw field is compared before unescaping, so the bare word ERROR marks a refusal,
        // while an empty field means an empty file afterwards.
        edits.push_back({fields[0], AsCharacters(Unescape(fields[1])), AsCharacters(Unescape(fields[2])),
                         Unescape(fields[3]),
                         fields[4] == "ERROR" ? std::nullopt : std::optional<std::string>(Unescape(fields[4]))});
    }
    return edits;
}

}  // namespace velmora::testing
