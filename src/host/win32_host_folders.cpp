// The Win32 host: what a folder holds.
#include "host/win32_host_services.h"

#include "host/win32_host_internal.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// Lists a folder's direct contents by walking a Win32 search from its first match to its last, and
// gives either the full list or none. The search handle has an owner of its own because FindClose,
// not CloseHandle, must end it.
struct FindCloser {
    void operator()(HANDLE search) const { static_cast<void>(::FindClose(search)); }
};
using UniqueSearch = std::unique_ptr<void, FindCloser>;

}  // namespace

std::optional<std::vector<FolderEntry>> Win32HostServices::ListFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    // Basic information (no 8.3 names) and larger batches: a game's folders hold thousands of files.
    const std::wstring pattern = folder + (folder.ends_with(L'\\') ? L"*" : L"\\*");
    const HANDLE opened =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // Tested before the owner takes it: this value is not null, so unique_ptr would pass it to
    // FindClose.
    if (opened == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const UniqueSearch search(opened);
    std::vector<FolderEntry> entries;
    // The opening call has already filled in the first entry, so the body runs before
    // FindNextFileW; continue still reaches that call.
    do {
        const std::wstring_view name(found.cFileName);
        if (name == L"." || name == L"..") {
            continue;
        }
        FolderEntry entry;
        entry.name = found.cFileName;
        entry.folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        entries.push_back(std::move(entry));
    } while (::FindNextFileW(search.get(), &found));
    // Read while the search is still open, before another call can change the error.
    if (::GetLastError() != ERROR_NO_MORE_FILES) {
        return std::nullopt;
    }
    return entries;
}

}  // namespace velmora
