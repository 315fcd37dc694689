/*
 * Reads a PE file's headers and tables into a PeFacts without loading the file. ReadPeFacts stacks
 * three layers: a PeSource gives raw bytes, PagedFile caches them in 64 KB pages, and Image turns
 * addresses of the loaded image into file offsets. Image::ReadHeaders has to succeed first,
 * because it fills the directories and sections that ReadImports, ReadDelayImports and ReadExports
 * look things up in. Those three then add to the same PeFacts, each stopping quietly where its
 * table cannot be read, so only bad headers make the whole answer empty.
 */
#include "engine/pe_image.h"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

// The file is read in pages, each once: the tables lie in a few of them.
constexpr std::size_t kPageSize = 64 * 1024;
constexpr std::size_t kMostPages = 256;  // 16 MB of one file at most
// Caps far above any real program's, so that a crafted count cannot make the reading endless.
constexpr std::uint32_t kMostSections = 96;
// These caps end the table walks below without an error: what was gathered up to the cap is kept.
constexpr std::size_t kMostImportedDlls = 1024;
constexpr std::size_t kMostFunctionsPerDll = 16384;
constexpr std::uint32_t kMostExports = 65536;
constexpr std::size_t kLongestName = 512;
// The headers' fields, as the PE format places them.
constexpr std::uint32_t kNewHeaderAt = 0x3C;
constexpr std::uint32_t kMostNewHeaderOffset = 0x10000000;
constexpr std::uint16_t kMagic32 = 0x10B;
constexpr std::uint16_t kMagic64 = 0x20B;
constexpr std::uint16_t kFileIsDll = 0x2000;
constexpr std::uint32_t kExportDirectory = 0;
constexpr std::uint32_t kImportDirectory = 1;
constexpr std::uint32_t kDelayImportDirectory = 13;
constexpr std::uint32_t kImportDescriptorSize = 20;
constexpr std::uint32_t kDelayDescriptorSize = 32;
// A delay-load descriptor whose addresses are RVAs (every linker since 2002) and not addresses.
constexpr std::uint32_t kDelayAttributesRva = 1;

// One section's place in memory and in the file. ReadHeaders fills it by position, so the order of
// these fields must match the braces there.
struct Section {
    std::uint32_t address = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

// Serves reads of any offset and length from cached pages, so that the many small reads of four,
// eight or twenty bytes do not each go to the source.
class PagedFile {
public:
    explicit PagedFile(PeSource& source) : source_(source) { pages_.reserve(kMostPages); }

    // `count` bytes at `offset`, or nothing where the file does not hold them all.
    [[nodiscard]] std::optional<std::string> Bytes(std::uint64_t offset, std::size_t count) {
        auto bytes = UpTo(offset, count);
        // A short read becomes nothing, so callers may index up to `count` without checking the
        // size again. A count of 0 succeeds with an empty string, which is how a file with no
        // sections passes.
        return bytes.size() == count ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
    }

    // A NUL-ended name at `offset`, at most kLongestName bytes.
    [[nodiscard]] std::optional<std::string> Name(std::uint64_t offset) {
        // One byte more than the longest name, to leave room for its NUL. UpTo is used rather than
        // Bytes because a short name near the end of the file has fewer than 513 bytes after it.
        auto bytes = UpTo(offset, kLongestName + 1);
        const auto end = bytes.find('\0');
        if (end == std::string::npos) {
            return std::nullopt;
        }
        bytes.resize(end);
        return bytes;
    }

private:
    // Up to `count` bytes at `offset`: fewer where the file ends or a page cannot be read.
    std::string UpTo(std::uint64_t offset, std::size_t count) {
        std::string out;
        out.reserve(count);
        while (out.size() < count) {
            const std::uint64_t at = offset + out.size();
            const std::string* page = Page(at / kPageSize);
            const std::size_t inPage = static_cast<std::size_t>(at % kPageSize);
            // A page shorter than 64 KB marks the file's end. In a file of 70000 bytes, 20 bytes
            // asked at 69990 start at 4454 in page 1, which holds 4464: 10 bytes are taken, then
            // the next turn finds 4464 >= 4464 and stops.
            if (page == nullptr || inPage >= page->size()) {
                break;
            }
            out.append(*page, inPage, std::min(page->size() - inPage, count - out.size()));
        }
        return out;
    }

    // A page of the file, read once; none where it cannot be read. The tables lie in a few pages,
    // so a short list serves.
    const std::string* Page(std::uint64_t index) {
        for (const auto& page : pages_) {
            if (page.index == index) {
                return page.readable ? &page.bytes : nullptr;
            }
        }
        // Past the cap, pages already held are still served; a new one counts as unreadable, which
        // ends the read that wanted it.
        if (pages_.size() >= kMostPages) {
            return nullptr;
        }
        auto bytes = source_.Read(index * kPageSize, kPageSize);
        // A failed read is stored too, so the source is not asked again for the same page.
        pages_.push_back({index, bytes.has_value(), bytes ? std::move(*bytes) : std::string()});
        return pages_.back().readable ? &pages_.back().bytes : nullptr;
    }

    struct Page_ {
        std::uint64_t index;
        bool readable;
        std::string bytes;
    };

    PeSource& source_;
    // Page returns pointers into this vector. The reserve in the constructor together with the cap
    // in Page keeps it from reallocating and leaving them dangling.
    std::vector<Page_> pages_;  // room for every page from the start: what Page gave stays where it is
};

// Little-endian, as PE files store numbers: the bytes 64 86 give 0x8664. The casts to unsigned
// char stop a byte of 0x80 or more from being sign-extended. The caller must have made sure that
// `at + 1` lies within `bytes`.
std::uint16_t U16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8U));
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(U16(bytes, at)) | (static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16U);
}

std::uint64_t U64(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint64_t>(U32(bytes, at)) | (static_cast<std::uint64_t>(U32(bytes, at + 4)) << 32U);
}

// Keeps what the headers say and answers by RVA, an address relative to where the image is loaded.
// Until ReadHeaders has returned true its lookups have nothing to go by.
class Image {
public:
    explicit Image(PagedFile& file) : file_(file) {}

    // Fills `facts.machine` and `facts.isDll` on the way, so after a false they may be set
    // although the file was refused; ReadPeFacts then drops them.
    [[nodiscard]] bool ReadHeaders(PeFacts& facts) {
        const auto dos = file_.Bytes(0, 0x40);
        if (!dos || dos->compare(0, 2, "MZ") != 0) {
            return false;
        }
        const std::uint32_t newHeader = U32(*dos, kNewHeaderAt);
        if (newHeader > kMostNewHeaderOffset) {
            return false;
        }
        // Four bytes of signature and the 20-byte file header, read as one piece: the offsets 4,
        // 6, 20 and 22 below count from the signature.
        const auto file = file_.Bytes(newHeader, 24);
        if (!file || file->compare(0, 4, std::string("PE\0\0", 4)) != 0) {
            return false;
        }
        facts.machine = U16(*file, 4);
        const std::uint32_t sectionCount = U16(*file, 6);
        const std::uint32_t optionalSize = U16(*file, 20);
        facts.isDll = (U16(*file, 22) & kFileIsDll) != 0;
        const auto optional = file_.Bytes(newHeader + 24ULL, optionalSize);
        if (!optional || optionalSize < 2) {
            return false;
        }
        const std::uint16_t magic = U16(*optional, 0);
        std::size_t directoriesAt = 0;
        // 96 and 112 are the sizes of the optional header before its directories, in the 32-bit
        // and 64-bit forms. Requiring them also keeps the reads at 60 and at `directoriesAt - 4`
        // inside the string.
        if (magic == kMagic32 && optionalSize >= 96) {
            wide_ = false;
            imageBase_ = U32(*optional, 28);
            directoriesAt = 96;
        } else if (magic == kMagic64 && optionalSize >= 112) {
            wide_ = true;
            imageBase_ = U64(*optional, 24);
            directoriesAt = 112;
        } else {
            return false;
        }
        sizeOfHeaders_ = U32(*optional, 60);
        const std::uint32_t directoryCount = U32(*optional, directoriesAt - 4);
        // Bounded by the file's own count, by the 16 slots and by the header's real length. A
        // 64-bit header of 240 bytes just fits all 16, as 112 + 8 * 15 + 8 = 240. Slots not
        // reached stay zero, which the readers take as a table that is absent.
        for (std::uint32_t i = 0; i < directoryCount && i < 16 && directoriesAt + 8 * i + 8 <= optionalSize; ++i) {
            directories_[i] = {U32(*optional, directoriesAt + 8 * i), U32(*optional, directoriesAt + 8 * i + 4)};
        }
        if (sectionCount > kMostSections) {
            return false;
        }
        const auto table = file_.Bytes(newHeader + 24ULL + optionalSize, 40ULL * sectionCount);
        if (!table) {
            return false;
        }
        for (std::uint32_t i = 0; i < sectionCount; ++i) {
            // Each section header is 40 bytes with the virtual size (8) before the address (12);
            // they are swapped here to suit Section.
            sections_.push_back(
                {U32(*table, 40 * i + 12), U32(*table, 40 * i + 8), U32(*table, 40 * i + 16), U32(*table, 40 * i + 20)});
        }
        return true;
    }

    // Where an address of the loaded image lies in the file, if it does.
    [[nodiscard]] std::optional<std::uint64_t> OffsetOf(std::uint64_t rva) const {
        // The headers are mapped at the image's start as they lie in the file, so address and
        // offset are the same.
        if (rva < sizeOfHeaders_) {
            return rva;
        }
        for (const auto& section : sections_) {
            // Only the part backed by file bytes counts, hence rawSize. With address 0x1000,
            // rawSize 0x200 and rawOffset 0x400, 0x1010 lies at 0x410 in the file, while 0x1200
            // has no offset. Comparing the difference avoids adding two values from the file in 32
            // bits, which could wrap.
            if (rva >= section.address && rva - section.address < section.rawSize) {
                return section.rawOffset + (rva - section.address);
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] std::optional<std::string> BytesAt(std::uint64_t rva, std::size_t count) {
        const auto offset = OffsetOf(rva);
        return offset ? file_.Bytes(*offset, count) : std::nullopt;
    }

    [[nodiscard]] std::optional<std::string> NameAt(std::uint64_t rva) {
        const auto offset = OffsetOf(rva);
        return offset ? file_.Name(*offset) : std::nullopt;
    }

    // The address and size of a directory, both 0 where the headers list none. `index` must be
    // below 16; it is not checked.
    [[nodiscard]] std::pair<std::uint32_t, std::uint32_t> Directory(std::uint32_t index) const {
        return directories_[index];
    }

    // The functions named by a thunk array (an import name table) at `rva`.
    [[nodiscard]] std::vector<std::string> NamedFunctions(std::uint64_t rva) {
        std::vector<std::string> functions;
        const std::size_t width = wide_ ? 8 : 4;
        for (std::size_t i = 0; i < kMostFunctionsPerDll; ++i) {
            const auto thunk = BytesAt(rva + i * width, width);
            if (!thunk) {
                break;
            }
            // An entry of zero ends the array, and entries are 8 bytes wide in a 64-bit image, 4
            // in a 32-bit one.
            const std::uint64_t value = wide_ ? U64(*thunk, 0) : U32(*thunk, 0);
            if (value == 0) {
                break;
            }
            const std::uint64_t byOrdinal = wide_ ? 0x8000000000000000ULL : 0x80000000ULL;
            // The top bit marks an import by ordinal, which has no name to give. Otherwise the
            // value is the RVA of a name and has to fit in 32 bits. Such entries are passed over,
            // not taken as the end, so later names are still found.
            if ((value & byOrdinal) != 0 || value > 0xFFFFFFFFULL) {
                continue;
            }
            if (auto name = NameAt(value + 2)) {  // after the hint
                functions.push_back(std::move(*name));
            }
        }
        return functions;
    }

    [[nodiscard]] std::uint64_t ImageBase() const { return imageBase_; }

private:
    PagedFile& file_;
    bool wide_ = false;
    std::uint64_t imageBase_ = 0;
    std::uint32_t sizeOfHeaders_ = 0;
    std::pair<std::uint32_t, std::uint32_t> directories_[16]{};
    std::vector<Section> sections_;
};

void ReadImports(Image& image, PeFacts& facts) {
    const auto rva = image.Directory(kImportDirectory).first;
    if (rva == 0) {
        return;
    }
    for (std::size_t i = 0; i < kMostImportedDlls; ++i) {
        const auto descriptor = image.BytesAt(rva + i * kImportDescriptorSize, kImportDescriptorSize);
        // The name's address is at 12; the descriptor that closes the table has it zero.
        if (!descriptor || U32(*descriptor, 12) == 0) {
            break;
        }
        auto name = image.NameAt(U32(*descriptor, 12));
        if (!name || name->empty()) {
            continue;
        }
        // The lookup table at 0 is preferred. Where it is absent, the address table at 16 serves,
        // since in an unbound file it holds the same entries until the loader overwrites them.
        const std::uint32_t names = U32(*descriptor, 0) != 0 ? U32(*descriptor, 0) : U32(*descriptor, 16);
        facts.imports.push_back({std::move(*name), image.NamedFunctions(names), false});
    }
}

void ReadDelayImports(Image& image, PeFacts& facts) {
    const auto rva = image.Directory(kDelayImportDirectory).first;
    if (rva == 0) {
        return;
    }
    for (std::size_t i = 0; i < kMostImportedDlls; ++i) {
        const auto descriptor = image.BytesAt(rva + i * kDelayDescriptorSize, kDelayDescriptorSize);
        if (!descriptor || U32(*descriptor, 4) == 0) {
            break;
        }
        // Before 2002 the fields held addresses of the loaded image rather than RVAs.
        const std::uint64_t base = (U32(*descriptor, 0) & kDelayAttributesRva) != 0 ? 0 : image.ImageBase();
        // Turns a field into an RVA. With an image base of 0x400000, 0x405000 becomes 0x5000; with
        // base 0 the field passes unchanged. A field below the base gives 0 instead of wrapping
        // round.
        const auto address = [&](std::uint32_t field) -> std::uint64_t {
            return field >= base ? field - base : 0;
        };
        auto name = image.NameAt(address(U32(*descriptor, 4)));
        if (!name || name->empty()) {
            continue;
        }
        // Without a name table the DLL is still recorded, with no functions, so that its absence
        // can be noticed.
        const std::uint64_t names = address(U32(*descriptor, 16));
        facts.imports.push_back({std::move(*name), names != 0 ? image.NamedFunctions(names) : std::vector<std::string>{},
                                 true});
    }
}

void ReadExports(Image& image, PeFacts& facts) {
    const auto rva = image.Directory(kExportDirectory).first;
    if (rva == 0) {
        facts.exportsRead = true;  // it exports nothing
        return;
    }
    // In this directory the number of names is at 24 and the address of their table at 32. An
    // early return leaves `exportsRead` false, which tells an unread table from an empty one.
    const auto directory = image.BytesAt(rva, 40);
    if (!directory) {
        return;
    }
    const std::uint32_t count = std::min(U32(*directory, 24), kMostExports);
    const auto names = image.BytesAt(U32(*directory, 32), 4ULL * count);
    if (!names) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (auto name = image.NameAt(U32(*names, 4 * i))) {
            facts.exports.push_back(std::move(*name));
        }
    }
    facts.exportsRead = true;
}

}  // namespace

// The locals refer to one another, `image` to `file` and `file` to `source`, so none of them may
// outlive this call; `facts` owns its strings and can be returned.
std::optional<PeFacts> ReadPeFacts(PeSource& source) {
    PagedFile file(source);
    Image image(file);
    PeFacts facts;
    if (!image.ReadHeaders(facts)) {
        return std::nullopt;
    }
    ReadImports(image, facts);
    ReadDelayImports(image, facts);
    ReadExports(image, facts);
    return facts;
}

// Also false when the exports could not be read, so check `facts.exportsRead` before taking a
// false to mean that the function is missing.
bool ExportsFunction(const PeFacts& facts, const std::string& function) {
    return std::find(facts.exports.begin(), facts.exports.end(), function) != facts.exports.end();
}

}  // namespace velmora
