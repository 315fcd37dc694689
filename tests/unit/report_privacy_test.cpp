#include "window/report_privacy.h"

#include <gtest/gtest.h>

#include <string>

#include "shared_table.h"

namespace velmora {
namespace {

using testing::EncodeUtf8;

// Every spelling of the profile, the account and the computer in the shared table; the rows
// without them (another folder that starts alike, a longer word) are their twins.
TEST(ReportPrivacy, NamesNoOneInAnySpellingAsTheSharedTableSays) {
    const auto rows = testing::SharedTableRows(std::string(VELMORA_TEST_DATA_DIR) + "/report_privacy.txt");
    ASSERT_TRUE(rows.has_value());
    for (const auto& columns : *rows) {
        ASSERT_EQ(columns.size(), 6U) << EncodeUtf8(columns[0]);
        const PlayerNames names{{columns[0], columns[1]}, columns[2], columns[3]};
        EXPECT_EQ(EncodeUtf8(WithoutPlayerNames(columns[4], names)), EncodeUtf8(columns[5])) << EncodeUtf8(columns[4]);
    }
    EXPECT_GT(rows->size(), 10U);
}

TEST(ReportPrivacy, WithoutNamesToHideTheTextStaysAsItIs) {
    const std::wstring text = L"C:\\Users\\Ana\\x y Ana";
    EXPECT_EQ(WithoutPlayerNames(text, {}), text);
    // A one-letter account is a word of every sentence: only its profile folder goes.
    EXPECT_EQ(WithoutPlayerNames(L"C:\\Users\\a\\x a las 10", {{L"C:\\Users\\a"}, L"a", std::nullopt}),
              L"%USERPROFILE%\\x a las 10");
}

}  // namespace
}  // namespace velmora
