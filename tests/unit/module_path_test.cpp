#include "host/module_path.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {
namespace {

// Answers the way GetModuleFileNameW does for a module at `path`.
struct ModuleFileNameLike {
    std::wstring path;
    // A pointer, so that copies of this object still record into the test's own vector.
    std::vector<std::uint32_t>* capacities;
    std::uint32_t operator()(wchar_t* buffer, std::uint32_t capacity) const {
        capacities->push_back(capacity);
        const auto copied = std::min<std::size_t>(path.size(), capacity - 1);
        std::copy_n(path.begin(), copied, buffer);
        buffer[copied] = L'\0';
        // Returning the full capacity signals a cut path. With 260 characters and a capacity of
        // 260, 259 are copied and 260 is returned.
        return path.size() < capacity ? static_cast<std::uint32_t>(path.size()) : capacity;
    }
};

TEST(QueryModulePath, AShortPathNeedsOneCall) {
    std::vector<std::uint32_t> capacities;
    const auto path = QueryModulePath(ModuleFileNameLike{L"C:\\Games\\Velmora.exe", &capacities});
    EXPECT_EQ(path, L"C:\\Games\\Velmora.exe");
    EXPECT_EQ(capacities, std::vector<std::uint32_t>{260});
}

TEST(QueryModulePath, APathLongerThanMaxPathComesBackWhole) {
    // The path has 7 + 600 + 12 = 619 characters, so 260 and 520 are too small and 1040 fits.
    const std::wstring longPath = L"\\\\?\\C:\\" + std::wstring(600, L'd') + L"\\Velmora.exe";
    std::vector<std::uint32_t> capacities;
    EXPECT_EQ(QueryModulePath(ModuleFileNameLike{longPath, &capacities}), longPath);
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{260, 520, 1040}));
}

TEST(QueryModulePath, APathOfExactlyTheBufferSizeIsNotTakenAsCut) {
    const std::wstring path(260, L'p');  // needs 261 with its terminator
    std::vector<std::uint32_t> capacities;
    EXPECT_EQ(QueryModulePath(ModuleFileNameLike{path, &capacities}), path);
    EXPECT_EQ(capacities.size(), 2U);
}

TEST(QueryModulePath, AFailedCallIsNone) {
    EXPECT_EQ(QueryModulePath([](wchar_t*, std::uint32_t) { return std::uint32_t{0}; }), std::nullopt);
}

}  // namespace
}  // namespace velmora
