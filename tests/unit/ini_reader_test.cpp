/*
 * Checks the lookup of one key in ini text at two levels: FindIniValue on a byte stream, and
 * ReadIniValue, which opens the file through a host on each call and falls back to a default.
 * In-memory streams hand out the text in pieces of a chosen size, so a result must not depend on
 * where a read ends. The IniFileTest cases repeat the lookup on files written to a temporary
 * folder.
 */
#include "settings/ini_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake_host_services.h"
#include "host/file_byte_stream.h"
#include "ini_vectors.h"

namespace velmora {
namespace {

using testing::FakeHostServices;
using testing::MemoryByteStream;

const std::wstring kIni = L"C:\\Games\\Velmora\\olm.ini";

TEST(ReadIniValue, AnswersEverySharedVectorWhateverTheReadSize) {
    const auto vectors = testing::LoadIniVectors(VELMORA_TEST_DATA_DIR "/ini_vectors.txt");
    ASSERT_GT(vectors.size(), 30U);
    // One-byte reads split every multi-byte sequence, such as CR LF, while the largest size is
    // meant to take a vector in one go.
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1} << 20}) {
        for (const auto& v : vectors) {
            SCOPED_TRACE(v.name + " (read size " + std::to_string(pieceSize) + ")");
            MemoryByteStream stream(v.content, pieceSize);
            const auto found = FindIniValue(stream, v.key);
            EXPECT_EQ(found.value_or(v.defaultValue), v.expected);
        }
    }
}

TEST(ReadIniValue, GoesThroughTheHostAndOpensTheFileOnEveryCall) {
    FakeHostServices host;
    host.AddFile(kIni, "rcas=0\nanisotropy=16\n");
    EXPECT_EQ(ReadIniValue(host, kIni, L"rcas", L"1"), L"0");
    EXPECT_EQ(ReadIniValue(host, kIni, L"anisotropy", L"8"), L"16");
    // A key that the opened file lacks gives the caller's default, just as an unopened file does.
    EXPECT_EQ(ReadIniValue(host, kIni, L"frames_queued", L"1"), L"1");
    EXPECT_EQ(host.filesOpened, 3);
}

TEST(ReadIniValue, AFileThatCannotBeOpenedGivesTheDefault) {
    FakeHostServices host;
    EXPECT_EQ(ReadIniValue(host, kIni, L"rcas", L"1"), L"1");
    EXPECT_EQ(host.CallsStartingWith(L"OpenFileForReading"), std::vector<std::wstring>{L"OpenFileForReading " + kIni});
}

// A line is never cut into pieces, however long: its tail is not a line of its own.
TEST(ReadIniValue, AVeryLongLineStaysOneLine) {
    // At 70000 characters the filler outgrows the 4096 and 65536 reads but fits into the third
    // size.
    const std::string filler(70000, 'x');
    for (const std::size_t pieceSize : {std::size_t{4096}, std::size_t{65536}, std::size_t{1} << 20}) {
        SCOPED_TRACE(pieceSize);
        // The first line's key is "comment", so the "rcas=0" at its end must not count, though a
        // reader that cuts lines at its buffer's end would answer 0.
        MemoryByteStream tail("comment=" + filler + "rcas=0\nrcas=1\n", pieceSize);
        EXPECT_EQ(FindIniValue(tail, L"rcas"), L"1");

        MemoryByteStream longValue("rcas=" + filler + "\n", pieceSize);
        EXPECT_EQ(FindIniValue(longValue, L"rcas"), std::wstring(filler.begin(), filler.end()));

        // The first line's key is the filler plus "rcas", which is no match. The last line has no
        // line break and still counts.
        MemoryByteStream longKey(filler + "rcas=2\nrcas=3", pieceSize);
        EXPECT_EQ(FindIniValue(longKey, L"rcas"), L"3");
    }
}

TEST(ReadIniValue, ACarriageReturnLineFeedSplitAcrossReadsIsStillOneBreak) {
    // With two-byte reads the CR ends one read and the LF starts the next.
    MemoryByteStream stream("a=\r\nrcas=5\r\n", 3);
    EXPECT_EQ(FindIniValue(stream, L"rcas"), L"5");
}

// The test's name is part of the folder's name, so tests of this fixture do not see each other's
// files.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmora-ini-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::wstring Write(const std::string& name, const std::string& bytes) {
        const auto path = folder_ / name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned. Binary mode keeps "\r\n" as written.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.wstring();
    }

    std::filesystem::path folder_;
};

TEST_F(IniFileTest, ReadsARealFile) {
    const auto path = Write("olm.ini", "# settings\r\nfps_limit = 30\r\n");
    auto stream = OpenFileByteStream(path);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(FindIniValue(*stream, L"fps_limit"), L"30");
}

TEST_F(IniFileTest, AMissingFileCannotBeOpened) {
    EXPECT_EQ(OpenFileByteStream((folder_ / "absent.ini").wstring()), nullptr);
}

TEST_F(IniFileTest, AFolderYieldsNothing) {
    auto stream = OpenFileByteStream(folder_.wstring());
    // Opening a folder may fail or give a stream; both pass, as long as no value comes out.
    if (stream) {
        EXPECT_EQ(FindIniValue(*stream, L"rcas"), std::nullopt);
    }
}

TEST_F(IniFileTest, AnEightMegabyteFileIsReadToTheEnd) {
    std::string bytes;
    while (bytes.size() < 8 * 1024 * 1024) {
        bytes += "unrelated_key_" + std::to_string(bytes.size()) + " = some value\n";
    }
    // The sought key comes last, so a reader that stops early finds nothing.
    bytes += "rcas=0\n";
    const auto path = Write("big.ini", bytes);
    auto stream = OpenFileByteStream(path);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(FindIniValue(*stream, L"rcas"), L"0");
}

}  // namespace
}  // namespace velmora
