/*
 * Gathers a file's raw bytes block by block, without decoding.
 */
#include "file_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::optional<std::string> ReadFileText(const std::wstring& path) {
    // Fails while another handle has the file open for writing.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char block[4096];
    DWORD read = 0;
    // A read error ends the loop as end of file does, keeping the bytes so far.
    while (::ReadFile(file, block, sizeof(block), &read, nullptr) && read > 0)
        bytes.append(block, read);
    ::CloseHandle(file);
    return bytes;
}
