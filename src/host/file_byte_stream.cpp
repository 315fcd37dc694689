#include "host/file_byte_stream.h"

#include <cstdint>
#include <cstdio>

namespace velmora {
namespace {

class FileByteStream final : public ByteStream {
public:
    explicit FileByteStream(std::FILE* file) noexcept : file_(file) {}
    FileByteStream(const FileByteStream&) = delete;
    FileByteStream& operator=(const FileByteStream&) = delete;
    ~FileByteStream() override { std::fclose(file_); }

    std::size_t Read(char* buffer, std::size_t capacity) override { return std::fread(buffer, 1, capacity, file_); }

private:
    std::FILE* file_;
};

#ifndef _WIN32
// Elsewhere than Windows the C runtime takes UTF-8 paths.
std::string Utf8Of(const std::wstring& text) {
    std::string out;
    for (const wchar_t wc : text) {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
#endif

std::FILE* OpenForBinaryRead(const std::wstring& path) {
#ifdef _WIN32
    std::FILE* file = nullptr;
    return _wfopen_s(&file, path.c_str(), L"rb") == 0 ? file : nullptr;
#else
    return std::fopen(Utf8Of(path).c_str(), "rb");
#endif
}

}  // namespace

std::unique_ptr<ByteStream> OpenFileByteStream(const std::wstring& path) {
    std::FILE* file = OpenForBinaryRead(path);
    if (file == nullptr) {
        return nullptr;
    }
    return std::make_unique<FileByteStream>(file);
}

}  // namespace velmora
