#include "engine/missing_dlls.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/pe_image.h"
#include "host/ascii_case.h"
#include "host/folder_path.h"
#include "host/utf8_text.h"

namespace velmora {
namespace {

// The most DLLs one walk reads: far more than any game loads, few enough to stay quick.
constexpr std::size_t kMostDlls = 256;

// The loader's virtual names (api-ms-win-core-…, ext-ms-…): Windows answers them from its API
// set schema, with no file of that name.
bool IsApiSet(std::wstring_view name) {
    const auto folded = FoldedAscii(name);
    return folded.rfind(L"api-ms-", 0) == 0 || folded.rfind(L"ext-ms-", 0) == 0;
}

std::wstring Joined(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') {
        path += L'\\';
    }
    return path + std::wstring(name);
}

bool IsUnder(std::wstring_view folder, std::wstring_view path) {
    if (folder.empty() || path.size() <= folder.size()) {
        return false;
    }
    const bool separated = folder.back() == L'\\' || path[folder.size()] == L'\\' || path[folder.size()] == L'/';
    return separated && EqualsIgnoringAsciiCase(path.substr(0, folder.size()), folder);
}

std::wstring FolderOf(std::wstring_view path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash));
}

// The folders of a PATH in order, without blanks and quotation marks around them.
std::vector<std::wstring> PathFolders(std::wstring_view path) {
    std::vector<std::wstring> folders;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find(L';', start), path.size());
        std::wstring folder(path.substr(start, end - start));
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
            folder = folder.substr(1, folder.size() - 2);
        }
        if (!folder.empty()) {
            folders.push_back(std::move(folder));
        }
        start = end + 1;
    }
    return folders;
}

// The bytes of one file.
class FileOf final : public PeSource {
public:
    FileOf(DllFiles& files, const std::wstring& path) : files_(files), path_(path) {}
    std::optional<std::string> Read(std::uint64_t offset, std::size_t count) override {
        return files_.ReadRange(path_, offset, count);
    }

private:
    DllFiles& files_;
    const std::wstring& path_;
};

class HostDllFiles final : public DllFiles {
public:
    explicit HostDllFiles(HostServices& host) : host_(host) {}
    bool IsFile(const std::wstring& path) override {
        const auto kind = host_.KindOfPath(path);
        return kind == PathKind::File || kind == PathKind::ReadOnlyFile;
    }
    std::optional<std::string> ReadRange(const std::wstring& path, std::uint64_t offset, std::size_t count) override {
        return host_.ReadFileRange(path, offset, count);
    }
    std::optional<std::wstring> SystemFolderFor(std::uint16_t machine) override { return host_.SystemFolderFor(machine); }
    std::optional<std::wstring> WindowsFolder() override { return host_.WindowsFolder(); }

private:
    HostServices& host_;
};

class Walk {
public:
    Walk(DllFiles& files, const DllSearch& search) : files_(files), search_(search) {}

    EngineLacks Run() {
        auto engine = Facts(search_.enginePath);
        if (!engine) {
            return {};
        }
        machine_ = engine->machine;
        system_ = files_.SystemFolderFor(machine_).value_or(std::wstring());
        windows_ = files_.WindowsFolder().value_or(std::wstring());
        for (const auto& folder : {FolderOf(search_.enginePath), search_.dllDirectory, system_, windows_}) {
            AddFolder(folder);
        }
        for (const auto& folder : PathFolders(search_.path)) {
            AddFolder(folder);
        }
        // Each DLL found once, the engine first, each in its place for good (room for all from
        // the start), so that what is being walked stays where it is while more are found.
        found_.reserve(kMostDlls + 1);
        found_.push_back({L"", search_.enginePath, std::move(engine), true});
        for (std::size_t next = 0; next < found_.size(); ++next) {
            if (found_[next].walked) {
                const std::wstring importer(FileNameOf(found_[next].path));
                for (const auto& imported : found_[next].facts->imports) {
                    Resolve(importer, imported);
                }
            }
        }
        return {machine_, std::move(lacks_)};
    }

private:
    struct Found {
        std::wstring key;   // its name, folded
        std::wstring path;  // where the loader takes it; empty where it found none
        std::optional<PeFacts> facts;
        bool walked = false;  // its own imports are looked at: the engine's, and a DLL's outside Windows' folder
    };

    void AddFolder(const std::wstring& folder) {
        if (folder.empty()) {
            return;
        }
        for (const auto& known : folders_) {
            if (EqualsIgnoringAsciiCase(known, folder)) {
                return;
            }
        }
        folders_.push_back(folder);
    }

    std::optional<PeFacts> Facts(const std::wstring& path) {
        FileOf file(files_, path);
        return ReadPeFacts(file);
    }

    // The file the loader takes for `name`, the first of its folders that holds one.
    std::optional<std::wstring> Locate(const std::wstring& name) {
        for (const auto& folder : folders_) {
            auto candidate = Joined(folder, name);
            if (files_.IsFile(candidate)) {
                return candidate;
            }
        }
        return std::nullopt;
    }

    bool IsWindowsOwn(const std::wstring& path) const { return IsUnder(windows_, path) || IsUnder(system_, path); }

    // The place in found_ of the DLL `key`, looked for the first time it is asked for.
    std::optional<std::size_t> Find(const std::wstring& key, const std::wstring& name, const std::wstring& importer,
                                    const ImportedDll& imported) {
        for (std::size_t i = 1; i < found_.size(); ++i) {
            if (found_[i].key == key) {
                return i;
            }
        }
        if (found_.size() > kMostDlls) {
            return std::nullopt;
        }
        const auto located = Locate(name);
        found_.push_back({key, located.value_or(std::wstring()), std::nullopt, false});
        const std::size_t at = found_.size() - 1;
        if (!located) {
            Say(DllLackKind::NotFound, name, importer, found_[at].path, {}, imported.delayLoaded, 0);
            return at;
        }
        found_[at].facts = Facts(*located);
        const auto& facts = found_[at].facts;
        if (!facts || facts->machine != machine_) {
            Say(DllLackKind::WrongKind, name, importer, *located, {}, imported.delayLoaded,
                facts ? facts->machine : std::uint16_t{0});
            return at;
        }
        // Windows' own DLLs are Windows' to keep whole: the walk stops at its folder.
        found_[at].walked = !IsWindowsOwn(*located);
        return at;
    }

    void Resolve(const std::wstring& importer, const ImportedDll& imported) {
        const std::wstring name = DecodeUtf8Lossy(imported.name);
        if (IsApiSet(name)) {
            return;
        }
        const auto key = FoldedAscii(name);
        const auto at = Find(key, name, importer, imported);
        if (!at) {
            return;
        }
        const auto& found = found_[*at];
        if (found.path.empty() || !found.facts || found.facts->machine != machine_ || !found.facts->exportsRead) {
            return;
        }
        for (const auto& function : imported.functions) {
            if (ExportsFunction(*found.facts, function)) {
                continue;
            }
            std::wstring reported = key + L"\n" + DecodeUtf8Lossy(function);
            if (std::find(reported_.begin(), reported_.end(), reported) == reported_.end()) {
                reported_.push_back(std::move(reported));
                Say(DllLackKind::MissingFunction, name, importer, found.path, function, imported.delayLoaded, 0);
            }
        }
    }

    void Say(DllLackKind kind, const std::wstring& name, const std::wstring& importer, const std::wstring& path,
             const std::string& function, bool delayLoaded, std::uint16_t foundMachine) {
        lacks_.push_back({kind, name, importer, path, function, delayLoaded, IsUnder(search_.gameFolder, path),
                          foundMachine});
    }

    DllFiles& files_;
    const DllSearch& search_;
    std::uint16_t machine_ = 0;
    std::wstring system_;
    std::wstring windows_;
    std::vector<std::wstring> folders_;
    std::vector<Found> found_;
    std::vector<std::wstring> reported_;  // "<dll>\n<function>" of each missing function said
    std::vector<DllLack> lacks_;
};

}  // namespace

EngineLacks FindWhatTheEngineLacks(DllFiles& files, const DllSearch& search) {
    return Walk(files, search).Run();
}

EngineLacks FindWhatTheEngineLacks(HostServices& host, const DllSearch& search) {
    HostDllFiles files(host);
    return Walk(files, search).Run();
}

bool IsDllStartFailure(ExitCode code) noexcept {
    switch (code) {
        case 0xC0000135U:
        case 0xC000007BU:
        case 0xC0000139U:
        case 0xC0000142U:
        case 0xC06D007EU:
        case 0xC06D007FU:
            return true;
        default:
            return false;
    }
}

}  // namespace velmora
