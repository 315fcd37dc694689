/*
 * Looks up one key in an ini file and gives the value of the first line that matches. Bytes come
 * from the stream in blocks, are joined into lines, cut into key and value, and compared until a
 * match ends the scan. The cut pieces are only views into a line buffer that the next line
 * overwrites, so the value is copied into a wide string before it leaves.
 */
#include "settings/ini_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/ascii_case.h"

namespace velmora {
namespace {

constexpr std::size_t kBlockSize = std::size_t{64} * 1024;
constexpr char kCtrlZ = 26;

// Delivers lines as the C runtime's text mode would: CR LF is one break, a lone
// CR stays, Ctrl-Z ends the input. Lines are read whole, however long.
class TextModeLineReader {
public:
    // Keeps a reference to the stream, which must outlive the reader.
    explicit TextModeLineReader(ByteStream& stream) : stream_(stream), block_(kBlockSize) {}

    [[nodiscard]] bool NextLine(std::string& line) {
        line.clear();
        bool readAnything = false;
        while (true) {
            if (position_ == end_ && !Refill()) {
                // A last line without a line feed still counts: "a=1" at the end of the input is
                // delivered as true, and the next call gives false.
                return readAnything;
            }
            readAnything = true;
            const char* start = block_.data() + position_;
            const auto available = end_ - position_;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
            // No line feed in what is left of the block: the piece is kept and the line goes on in
            // the next block.
            if (newline == nullptr) {
                line.append(start, available);
                position_ = end_;
                continue;
            }
            line.append(start, static_cast<std::size_t>(newline - start));
            position_ += static_cast<std::size_t>(newline - start) + 1;
            // Tested on the joined line, so a CR LF split between two blocks is still one break.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
    }

private:
    [[nodiscard]] bool Refill() {
        if (endOfInput_) {
            return false;
        }
        position_ = 0;
        end_ = stream_.Read(block_.data(), block_.size());
        if (end_ == 0) {
            endOfInput_ = true;
            return false;
        }
        // Text before the Ctrl-Z is still delivered, and the end is remembered so that the stream
        // is not read again. A block that begins with Ctrl-Z has nothing to give.
        if (const auto* ctrlZ = static_cast<const char*>(std::memchr(block_.data(), kCtrlZ, end_))) {
            end_ = static_cast<std::size_t>(ctrlZ - block_.data());
            endOfInput_ = true;
            return end_ > 0;
        }
        return true;
    }

    ByteStream& stream_;
    std::vector<char> block_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool endOfInput_ = false;
};

bool IsLineBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
bool IsKeyBlank(char c) {
    return c == '\t' || c == ' ';
}

}  // namespace

std::optional<IniEntry> ParseIniLine(std::string_view line) {
    // A line's text ends at its first NUL, which is why a UTF-16 file yields nothing.
    const auto text = line.substr(0, line.find('\0'));
    std::size_t start = 0;
    while (start < text.size() && IsLineBlank(text[start])) {
        ++start;
    }
    // "#" starts a comment only as the first character that is not blank; in "a=1#x" the value is
    // "1#x".
    if (start == text.size() || text[start] == '#') {
        return std::nullopt;
    }
    // The first "=" parts the line, so "a=b=c" has the key "a" and the value "b=c".
    const auto equals = text.find('=', start);
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    auto keyEnd = equals;
    while (keyEnd > start && IsKeyBlank(text[keyEnd - 1])) {
        --keyEnd;
    }
    auto valueStart = equals + 1;
    while (valueStart < text.size() && IsKeyBlank(text[valueStart])) {
        ++valueStart;
    }
    // Trimming stops at valueStart, so a value made only of blanks becomes an empty one and the
    // line remains an entry. From " rcas = 1 " come "rcas" and "1".
    auto valueEnd = text.size();
    while (valueEnd > valueStart && IsLineBlank(text[valueEnd - 1])) {
        --valueEnd;
    }
    return IniEntry{text.substr(start, keyEnd - start), text.substr(valueStart, valueEnd - valueStart)};
}

namespace {

// File bytes stand for the characters of the same value.
wchar_t CharacterOf(char byte) {
    // Without the step through unsigned char, a signed char such as 0xE9 would widen to 0xFFE9
    // where wchar_t has 16 bits.
    return static_cast<wchar_t>(static_cast<unsigned char>(byte));
}

std::wstring WidenBytes(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        text.push_back(CharacterOf(byte));
    }
    return text;
}

}  // namespace

bool IniKeyMatches(std::string_view fileKey, std::wstring_view wanted) {
    // Equal sizes also keep wanted[i] within range in the loop below.
    if (fileKey.size() != wanted.size()) {
        return false;
    }
    for (std::size_t i = 0; i < fileKey.size(); ++i) {
        if (FoldAscii(CharacterOf(fileKey[i])) != FoldAscii(wanted[i])) {
            return false;
        }
    }
    return true;
}

std::optional<std::wstring> FindIniValue(ByteStream& stream, std::wstring_view key) {
    TextModeLineReader reader(stream);
    std::string line;
    while (reader.NextLine(line)) {
        const auto entry = ParseIniLine(line);
        // Later entries of the same key are never looked at, even when the first one has an empty
        // value.
        if (entry && IniKeyMatches(entry->key, key)) {
            return WidenBytes(entry->value);
        }
    }
    return std::nullopt;
}

std::wstring ReadIniValue(HostServices& host, const std::wstring& path, std::wstring_view key,
                          std::wstring_view defaultValue) {
    const auto stream = host.OpenFileForReading(path);
    if (!stream) {
        return std::wstring(defaultValue);
    }
    auto value = FindIniValue(*stream, key);
    // An entry with an empty value is returned as empty; the default stands in only for a missing
    // entry or a file that did not open.
    return value ? std::move(*value) : std::wstring(defaultValue);
}

}  // namespace velmora
