#include "settings/ini_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "settings/ini_reader.h"

namespace velmora {
namespace {

constexpr char kCtrlZ = '\x1A';

bool IsLineBlank(char c) noexcept {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsKeyBlank(char c) noexcept {
    return c == '\t' || c == ' ';
}

char FoldByte(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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

struct EntryPlace {
    std::string_view key;
    std::size_t valueStart = 0;
    std::size_t valueEnd = 0;
};

// The entry on the line [start, end) of `visible`, with its value's place in the file; a NUL ends
// the line as the game reads it.
std::optional<EntryPlace> EntryOn(std::string_view visible, std::size_t start, std::size_t end) {
    const auto nul = visible.substr(start, end - start).find('\0');
    if (nul != std::string_view::npos) {
        end = start + nul;
    }
    std::size_t first = start;
    while (first < end && IsLineBlank(visible[first])) {
        ++first;
    }
    if (first == end || visible[first] == '#') {
        return std::nullopt;
    }
    const auto equals = visible.substr(first, end - first).find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t keyEnd = first + equals;
    while (keyEnd > first && IsKeyBlank(visible[keyEnd - 1])) {
        --keyEnd;
    }
    std::size_t valueStart = first + equals + 1;
    while (valueStart < end && IsKeyBlank(visible[valueStart])) {
        ++valueStart;
    }
    std::size_t valueEnd = end;
    while (valueEnd > valueStart && IsLineBlank(visible[valueEnd - 1])) {
        --valueEnd;
    }
    return EntryPlace{visible.substr(first, keyEnd - first), valueStart, valueEnd};
}

bool SameKey(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldByte(a[i]) != FoldByte(b[i])) {
            return false;
        }
    }
    return true;
}

std::optional<EntryPlace> FindEntry(std::string_view file, std::string_view key) {
    const auto visible = VisiblePart(file);
    std::size_t start = 0;
    while (start < visible.size()) {
        const auto newline = visible.find('\n', start);
        const auto end = newline == std::string_view::npos ? visible.size() : newline;
        if (auto entry = EntryOn(visible, start, end); entry && SameKey(entry->key, key)) {
            return entry;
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

bool StartsUtf16(std::string_view file) noexcept {
    return file.substr(0, 2) == "\xFF\xFE" || file.substr(0, 2) == "\xFE\xFF";
}

// Reads a value back from bytes, as the game does.
class BytesStream final : public ByteStream {
public:
    explicit BytesStream(std::string_view bytes) noexcept : bytes_(bytes) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        const auto count = std::min(capacity, bytes_.size() - at_);
        bytes_.copy(buffer, count, at_);
        at_ += count;
        return count;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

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
    if (StartsUtf16(file)) {
        return Failed(file, IniEditError::Utf16File);
    }
    std::string changed;
    if (const auto entry = FindEntry(file, *keyBytes)) {
        changed.append(file.substr(0, entry->valueStart));
        changed.append(*valueBytes);
        changed.append(file.substr(entry->valueEnd));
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
    BytesStream readBack(changed);
    if (FindIniValue(readBack, key) != std::optional<std::wstring>(value)) {
        return Failed(file, IniEditError::WouldDamage);
    }
    return {std::move(changed), IniEditError::None};
}

}  // namespace velmora
