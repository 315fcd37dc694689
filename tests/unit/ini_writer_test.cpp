// The program's writer of olm.ini against the table of changes it shares with the settings
// window's Python module: the same change gives the same bytes in both languages.
#include "settings/ini_writer.h"

#include <gtest/gtest.h>

#include "ini_vectors.h"

namespace velmora {
namespace {

TEST(WithIniValue, TheSharedTableOfChanges) {
    const auto edits = testing::LoadIniEdits(VELMORA_TEST_DATA_DIR "/ini_edits.txt");
    ASSERT_GE(edits.size(), 25U) << "the table was not found where the test reads it";
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        const auto result = WithIniValue(edit.before, edit.key, edit.value);
        if (!edit.after) {
            EXPECT_FALSE(result);
            EXPECT_EQ(result.bytes, edit.before) << "a refused change leaves the file as it was";
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result.bytes, *edit.after);
        // The twin: the same value again changes nothing.
        EXPECT_EQ(WithIniValue(*edit.after, edit.key, edit.value).bytes, *edit.after);
    }
}

TEST(WithIniValue, SaysWhyAChangeIsRefused) {
    struct Case {
        const char* name;
        std::string file;
        std::wstring key;
        std::wstring value;
        IniEditError error;
    };
    const Case cases[] = {
        {"a key with a blank", "rcas=1\r\n", L"fps limit", L"0", IniEditError::BadKey},
        {"a key no byte stands for", "rcas=1\r\n", L"r\u20ACs", L"0", IniEditError::BadKey},
        {"a value no byte stands for", "rcas=1\r\n", L"rcas", L"\u20AC", IniEditError::BadValue},
        {"a UTF-16 file", "\xFF\xFEr\0", L"rcas", L"0", IniEditError::Utf16File},
        {"the twin: a fine change", "rcas=1\r\n", L"rcas", L"0", IniEditError::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithIniValue(c.file, c.key, c.value).error, c.error);
    }
}

}  // namespace
}  // namespace velmora
