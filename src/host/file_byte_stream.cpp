/*
 * Presents a file of the C runtime as the host's ByteStream. The file is opened first, and a
 * stream is built only around one that did open, so the stream can read and close it without
 * testing for null.
 */
#include "host/file_byte_stream.h"

#include <cstdint>
#include <cstdio>

#include "host/utf8_text.h"

namespace velmora {
namespace {

// Sole owner of its file: a copy would close the same one twice.
class FileByteStream final : public ByteStream {
public:
    explicit FileByteStream(std::FILE* file) noexcept : file_(file) {}
    FileByteStream(const FileByteStream&) = delete;
    FileByteStream& operator=(const FileByteStream&) = delete;
    ~FileByteStream() override { std::fclose(file_); }

    // A short count or 0 comes back for the file's end and for a read error alike.
    std::size_t Read(char* buffer, std::size_t capacity) override { return std::fread(buffer, 1, capacity, file_); }

private:
    std::FILE* file_;
};

std::FILE* OpenForBinaryRead(const std::wstring& path) {
#ifdef _WIN32
    std::FILE* file = nullptr;
    // The "b" keeps the runtime from translating line ends or stopping at a Ctrl+Z.
    return _wfopen_s(&file, path.c_str(), L"rb") == 0 ? file : nullptr;
#else
    // Elsewhere than Windows the C runtime takes UTF-8 paths.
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
