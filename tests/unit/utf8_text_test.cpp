/*
 * Pins down how text moves between bytes and wide strings: encoding and decoding UTF-8, telling
 * UTF-16 by its layout, and turning a UTF-16 settings file into UTF-8. The first test holds
 * AppendUtf8 to literal bytes, and the conversion test then uses it to build its expected text.
 * The layout tests give byte strings to Utf16LayoutOf, and the hand-written ones also run
 * ConvertedSettings on each file taken for UTF-16. The edge counts come from a data file under
 * VELMORA_TEST_DATA_DIR, so that test needs the file in place.
 */
#include "host/utf8_text.h"

#include <gtest/gtest.h>

#include "shared_table.h"

#include <optional>
#include <string>

#include "settings/utf16_layout.h"
#include "window/settings_file.h"

namespace velmora {
namespace {

// Each character at the edges of UTF-8's lengths, as bytes and back.
TEST(Utf8Text, EachCharacterTakesTheBytesOfItsRangeAndReadsBackTheSame) {
    struct Case {
        char32_t character;
        const char* bytes;
    };
    const Case cases[] = {
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.character));
        std::string out;
        AppendUtf8(out, c.character);
        EXPECT_EQ(out, c.bytes);
        std::wstring expected;
        // Where wchar_t has 16 bits, a character from 0x10000 up is expected as a surrogate pair.
        // For 0x1F600, above is 0xF600: its top bits give 0xD800 + 0x3D = 0xD83D, its low ten bits
        // 0xDC00 + 0x200 = 0xDE00.
        if (sizeof(wchar_t) == 2 && c.character >= 0x10000) {
            const char32_t above = c.character - 0x10000;
            expected = {static_cast<wchar_t>(0xD800 + (above >> 10)), static_cast<wchar_t>(0xDC00 + (above & 0x3FF))};
        } else {
            expected = std::wstring(1, static_cast<wchar_t>(c.character));
        }
        EXPECT_EQ(DecodeUtf8Lossy(out), expected);
    }
}

TEST(Utf8Text, BytesThatAreNoCharacterShowAsReplacementsOneByteEach) {
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring text;
    };
    // A refused sequence costs one U+FFFD for each of its bytes, and the good text around it
    // stays. ED A0 80 would be the surrogate D800, C0 AF a two-byte form of 0x2F, and F4 90 80 80
    // the value 0x110000.
    const Case cases[] = {
        {"a lone high surrogate's bytes", "a\xED\xA0\x80z", L"a\xFFFD\xFFFD\xFFFDz"},
        {"a lone low surrogate's bytes", "\xED\xBF\xBF", L"\xFFFD\xFFFD\xFFFD"},
        {"the last character before the surrogates", "\xED\x9F\xBF", L"\xD7FF"},
        {"an overlong slash", "\xC0\xAF", L"\xFFFD\xFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"cut short", "ok\xE2\x82", L"ok\xFFFD\xFFFD"},
        {"a stray continuation", "\x80", L"\xFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeUtf8Lossy(c.bytes), c.text);
    }
}

// Gives the UTF-16 bytes of one character, without a mark. The high surrogate comes first in both
// orders; only the bytes inside each unit swap, so U+1F600 is 3D D8 00 DE little-endian and D8 3D
// DE 00 big-endian.
std::string Utf16Of(char32_t character, bool littleEndian) {
    std::u16string units;
    if (character >= 0x10000) {
        const char32_t above = character - 0x10000;
        units = {static_cast<char16_t>(0xD800 + (above >> 10)), static_cast<char16_t>(0xDC00 + (above & 0x3FF))};
    } else {
        units = {static_cast<char16_t>(character)};
    }
    std::string bytes;
    for (const char16_t unit : units) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        // Braces make a string of these two bytes, a NUL among them included; parentheses would
        // mean a count and a fill character.
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// A settings file saved as UTF-16 becomes the same characters in UTF-8, whichever byte order.
TEST(Utf8Text, Utf16SettingsConvertCharacterForCharacterInEitherByteOrder) {
    for (const bool littleEndian : {true, false}) {
        SCOPED_TRACE(littleEndian ? "little-endian" : "big-endian");
        std::string file = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
        std::string expected;
        for (const char32_t c : {U'#', U' ', U'\xF1', U'\x800', U'\xFFFD', U'\U0001F600', U'\U0010FFFF', U'\n'}) {
            file += Utf16Of(c, littleEndian);
            AppendUtf8(expected, c);
        }
        // The mark must not reach the output: expected holds the characters alone.
        EXPECT_EQ(ConvertedSettings(file), expected);
        // Half a pair does not decode: nothing is guessed.
        EXPECT_EQ(ConvertedSettings(file.substr(0, 2) + Utf16Of(U'\U0001F600', littleEndian).substr(0, 2)),
                  std::nullopt);
    }
}

// UTF-16 without a mark is told by its NULs; single-byte text, which holds none, never is.
TEST(Utf16Layout, AMarkOrNulsBesideMostCharactersTellUtf16AndItsByteOrder) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<bool> littleEndian;  // none: not UTF-16
        std::size_t markSize;
    };
    // The length is given because a string built from the bare pointer would end at the first NUL.
    // The literal is split because \0 followed by the digit 0 would be read as one octal escape,
    // losing the digit.
    const std::string le(
        "r\0c\0a\0s\0=\0"
        "0\0",
        12);
    const std::string be(
        "\0r\0c\0a\0s\0=\0"
        "0",
        12);
    const Case cases[] = {
        {"a little-endian mark", "\xFF\xFE" + le, true, 2},
        {"a big-endian mark", "\xFE\xFF" + be, false, 2},
        {"little-endian without a mark", le, true, 0},
        {"big-endian without a mark", be, false, 0},
        {"ANSI", "rcas=0\r\n", std::nullopt, 0},
        {"UTF-8 with its mark", "\xEF\xBB\xBFrcas=0", std::nullopt, 0},
        {"a stray NUL in single-byte text", std::string("rcas=0\0\r\nfps_limit=30\r\n", 21), std::nullopt, 0},
        {"empty", "", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = Utf16LayoutOf(c.bytes);
        // Stops here on a mismatch, so the optional read below is known to hold a value.
        ASSERT_EQ(layout.has_value(), c.littleEndian.has_value());
        if (layout) {
            EXPECT_EQ(layout->littleEndian, *c.littleEndian);
            EXPECT_EQ(layout->markSize, c.markSize);
            EXPECT_EQ(ConvertedSettings(c.bytes), "rcas=0");
        }
    }
}

// The rule's counts at their limits, in both byte orders, and the bytes it looks at: the table
// the Python window reads too. Each file ends in one byte more, which is no code unit.
TEST(Utf16Layout, TheCountsAtTheirLimitsReadAsTheSharedTableSays) {
    const auto rows = testing::SharedTableRows(std::string(VELMORA_TEST_DATA_DIR) + "/utf16_layout_edges.txt");
    ASSERT_TRUE(rows.has_value());
    for (const auto& columns : *rows) {
        // Checked before any column is read, as the code below indexes up to columns[6].
        ASSERT_EQ(columns.size(), 7U);
        SCOPED_TRACE(testing::EncodeUtf8(columns[0]));
        const bool little = columns[1] == L"le";
        const auto units = std::stoul(columns[2]);
        const auto nuls = std::stoul(columns[3]);
        const auto others = std::stoul(columns[4]);
        const bool last = columns[5] == L"last";
        // Filled with 'x', so the only NULs are those the loop places.
        std::string bytes(2 * units + 1, 'x');
        // The first nuls steps put a NUL where an ASCII character has one in the row's byte order,
        // the rest in the opposite byte. For "le" with 3 and 1 from the start, bytes 1, 3 and 5
        // are cleared, then byte 6. "last" counts back from the final whole unit. Each step takes
        // its own unit, so a row's nuls and others together must not exceed its units.
        for (std::size_t i = 0; i < nuls + others; ++i) {
            const std::size_t unit = last ? units - 1 - i : i;
            const bool where = (i < nuls) == little;  // the second byte, for a little-endian NUL
            bytes[2 * unit + (where ? 1 : 0)] = '\0';
        }
        const auto layout = Utf16LayoutOf(bytes);
        const std::wstring read = !layout ? L"none" : layout->littleEndian ? L"le" : L"be";
        EXPECT_EQ(read, columns[6]);
    }
    // A table cut down to few or no rows would otherwise pass without testing much.
    EXPECT_GE(rows->size(), 10U);
}

TEST(Utf8Of, EncodesEveryPlaneAndReplacesALoneSurrogate) {
    // What crosses the rulebook's C interface: the text back as the bytes it was read from.
    const std::string bytes = "a \xc3\xb1 \xe2\x82\xac \xf0\x9f\x8e\xae";
    EXPECT_EQ(Utf8Of(DecodeUtf8Lossy(bytes)), bytes);
    if constexpr (sizeof(wchar_t) == 2) {
        // D83C and DFAE are the two halves of the last character in bytes. Each alone becomes one
        // U+FFFD, and the x after the first half is kept.
        EXPECT_EQ(Utf8Of(std::wstring{static_cast<wchar_t>(0xD83C), L'x'}), "\xef\xbf\xbdx");
        EXPECT_EQ(Utf8Of(std::wstring{static_cast<wchar_t>(0xDFAE)}), "\xef\xbf\xbd");
    }
}

}  // namespace
}  // namespace velmora
