// The rulebook's entry point for what the player's Windows lacks: the walk a start Windows ended
// for a DLL gets, over the caller's files (the Python window reads them; the rulebook reads none).
#include "engine/engine_environment.h"
#include "engine/missing_dlls.h"
#include "engine/pe_image.h"
#include "engine/windows_lacks.h"
#include "host/utf8_text.h"
#include "rulebook/crossing.h"
#include "rulebook/olm_rules.h"

using velmora::rulebook::Handed;
using velmora::rulebook::LinesOf;
using velmora::rulebook::TextOf;

namespace {

class CallerFiles final : public velmora::DllFiles {
public:
    CallerFiles(olm_is_file_fn isFile, olm_read_fn read, void* context, std::wstring system, std::wstring wow,
                std::wstring windows)
        : isFile_(isFile), read_(read), context_(context), system_(std::move(system)), wow_(std::move(wow)),
          windows_(std::move(windows)) {}

    bool IsFile(const std::wstring& path) override {
        const auto utf8 = velmora::Utf8Of(path);
        return isFile_ != nullptr && isFile_(context_, utf8.data(), utf8.size()) != 0;
    }

    std::optional<std::string> ReadRange(const std::wstring& path, std::uint64_t offset, std::size_t count) override {
        const auto utf8 = velmora::Utf8Of(path);
        std::string bytes(count, '\0');
        std::size_t got = 0;
        if (read_ == nullptr || read_(context_, utf8.data(), utf8.size(), offset, count, bytes.data(), &got) == 0 ||
            got > count) {
            return std::nullopt;
        }
        bytes.resize(got);
        return bytes;
    }

    std::optional<std::wstring> SystemFolderFor(std::uint16_t machine) override {
        const auto& folder = machine == velmora::kMachineI386 && !wow_.empty() ? wow_ : system_;
        return folder.empty() ? std::nullopt : std::optional<std::wstring>(folder);
    }

    std::optional<std::wstring> WindowsFolder() override {
        return windows_.empty() ? std::nullopt : std::optional<std::wstring>(windows_);
    }

private:
    olm_is_file_fn isFile_;
    olm_read_fn read_;
    void* context_;
    std::wstring system_;
    std::wstring wow_;
    std::wstring windows_;
};

}  // namespace

extern "C" {

char* olm_what_windows_lacks(const char* folders, size_t foldersSize, olm_is_file_fn isFile, olm_read_fn read,
                             void* context, int* engineFound, size_t* size) {
    if (engineFound != nullptr) {
        *engineFound = 0;
    }
    std::vector<std::wstring> lines;
    for (const auto line : LinesOf(velmora::rulebook::BytesOf(folders, foldersSize))) {
        lines.push_back(TextOf(line.data(), line.size()));
    }
    lines.resize(5);
    const auto& game = lines[0];
    CallerFiles files(isFile, read, context, lines[2], lines[3], lines[4]);
    for (const auto& engine : velmora::EngineCandidates(game)) {
        if (files.IsFile(engine)) {
            if (engineFound != nullptr) {
                *engineFound = 1;
            }
            const velmora::DllSearch search{engine, game, velmora::BinDirectoryOf(game), lines[1]};
            return Handed(velmora::WhatWindowsLacksLine(velmora::FindWhatTheEngineLacks(files, search), game), size);
        }
    }
    return Handed(std::wstring(), size);
}

}  // extern "C"
