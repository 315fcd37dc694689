#include "settings/ini_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "settings/ini_reader.h"
#include "settings/utf16_layout.h"

namespace velmora {
namespace {

constexpr char kCtrlZ = '\x1A';

bool IsKeyBlank(char c) noexcept {
    return c == '\t' || c == ' ';
}

// One character a byte: none for a character above 0xFF, which no byte of the file stands for.
std::optional<std::string> BytesOf(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t c : text) {
        if (static_cast<std::uint32_t>(c) > 0xFFU) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(c)));
    }
    return bytes;
}

// What the game reads: everything before the first Ctrl-Z.
std::string_view VisiblePart(std::string_view file) {
    const auto end = file.find(kCtrlZ);
    return end == std::string_view::npos ? file : file.substr(0, end);
}

// Where the value of the first entry of `key` lies in the file, read line by line as the game reads
// it; none when the game finds no such entry.
struct ValuePlace {
    std::size_t start = 0;
    std::size_t end = 0;
};

std::optional<ValuePlace> FindValue(std::string_view file, std::wstring_view key) {
    const auto visible = VisiblePart(file);
    std::size_t start = 0;
    while (start < visible.size()) {
        const auto newline = visible.find('\n', start);
        const auto end = newline == std::string_view::npos ? visible.size() : newline;
        // A carriage return before the line feed stays in the line: the game's reader drops it as a
        // blank at the end of the value, and here it stays in the file.
        if (const auto entry = ParseIniLine(visible.substr(start, end - start));
            entry && IniKeyMatches(entry->key, key)) {
            const auto at = static_cast<std::size_t>(entry->value.data() - file.data());
            return ValuePlace{at, at + entry->value.size()};
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::string_view LineBreakOf(std::string_view text) {
    if (text.find("\r\n") != std::string_view::npos) {
        return "\r\n";
    }
    if (text.find('\n') != std::string_view::npos) {
        return "\n";
    }
    return "\r\n";  // a new line in a file without one gets Windows' convention
}

IniEdit Failed(std::string_view file, IniEditError error) {
    return {std::string(file), error};
}

}  // namespace

IniEdit WithIniValue(std::string_view file, std::wstring_view key, std::wstring_view value) {
    const auto keyBytes = BytesOf(key);
    if (!keyBytes || keyBytes->empty() ||
        keyBytes->find_first_of(std::string_view("\t\n\r =#\0\x1A", 9)) != std::string::npos) {
        return Failed(file, IniEditError::BadKey);
    }
    const auto valueBytes = BytesOf(value);
    if (!valueBytes || valueBytes->find_first_of(std::string_view("\n\r\0\x1A", 4)) != std::string::npos ||
        (!valueBytes->empty() && (IsKeyBlank(valueBytes->front()) || IsKeyBlank(valueBytes->back())))) {
        return Failed(file, IniEditError::BadValue);
    }
    if (Utf16LayoutOf(file)) {
        return Failed(file, IniEditError::Utf16File);
    }
    std::string changed;
    if (const auto place = FindValue(file, key)) {
        changed.append(file.substr(0, place->start));
        changed.append(*valueBytes);
        changed.append(file.substr(place->end));
    } else {
        const auto visibleEnd = VisiblePart(file).size();
        const auto head = file.substr(0, visibleEnd);
        const auto lineBreak = LineBreakOf(head.empty() ? file : head);
        changed.append(head);
        if (!head.empty() && head.back() != '\n') {
            changed.append(lineBreak);
        }
        changed.append(*keyBytes).append("=").append(*valueBytes).append(lineBreak);
        changed.append(file.substr(visibleEnd));
    }
    if (FindIniValueIn(changed, key) != std::optional<std::wstring>(value)) {
        return Failed(file, IniEditError::WouldDamage);
    }
    return {std::move(changed), IniEditError::None};
}

}  // namespace velmora
