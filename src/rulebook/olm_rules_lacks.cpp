// The rulebook's entry point for what the player's Windows lacks: the walk a start Windows ended
// for a DLL gets, over the caller's files (the Python window reads them; the rulebook reads none).
#include "engine/engine_environment.h"
#include "engine/missing_dlls.h"
#include "engine/pe_image.h"
#include "engine/prerequisites.h"
#include "engine/windows_lacks.h"
#include "host/folder_path.h"
#include "host/utf8_text.h"
#include "rulebook/crossing.h"
#include "rulebook/olm_rules.h"

using velmora::rulebook::Handed;
using velmora::rulebook::LinesOf;
using velmora::rulebook::TextOf;

namespace {

// Answers the engine's questions about files through the caller's two functions. It keeps their
// raw pointers and the context, so these must stay valid as long as the object does; here that is
// one entry point's call. Paths go out as UTF-8 with a length, and the context is handed back
// untouched each time.
class CallerFiles final : public velmora::DllFiles {
public:
    CallerFiles(olm_is_file_fn isFile, olm_read_fn read, void* context, std::wstring system, std::wstring wow,
                std::wstring windows)
        : isFile_(isFile), read_(read), context_(context), system_(std::move(system)), wow_(std::move(wow)),
          windows_(std::move(windows)) {}

    // Without a caller's function every path counts as absent, so the walk then finds no engine.
    bool IsFile(const std::wstring& path) override {
        const auto utf8 = velmora::Utf8Of(path);
        return isFile_ != nullptr && isFile_(context_, utf8.data(), utf8.size()) != 0;
    }

    std::optional<std::string> ReadRange(const std::wstring& path, std::uint64_t offset, std::size_t count) override {
        const auto utf8 = velmora::Utf8Of(path);
        // The caller's function writes straight into this buffer, so it must have its full size
        // before the call.
        std::string bytes(count, '\0');
        std::size_t got = 0;
        // A count above what was asked for cannot describe this buffer, so the read is treated as
        // failed. Fewer bytes are fine: asking for 4096 and getting 100 gives a string of 100. A
        // successful read of nothing gives an empty string, which differs from nullopt.
        if (read_ == nullptr || read_(context_, utf8.data(), utf8.size(), offset, count, bytes.data(), &got) == 0 ||
            got > count) {
            return std::nullopt;
        }
        bytes.resize(got);
        return bytes;
    }

    // A 32-bit x86 machine gets the wow folder if the caller gave one and the system folder
    // otherwise; every other machine gets the system folder. An empty folder is told as nullopt,
    // so nobody searches under an empty path.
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

// The walk over the caller's files for the five lines of folders (FolderLines): what the engine
// lacks, with the game's folder; none where no engine is there.
struct Walked {
    std::wstring game;
    velmora::EngineLacks found;
};

// Needs at least two lines, which FolderLines ensures. The order of EngineCandidates matters: the
// first one that exists is the engine examined, and later ones are not looked at even if it lacks
// nothing.
std::optional<Walked> Walk(CallerFiles& files, const std::vector<std::wstring>& lines) {
    const auto& game = lines[0];
    for (const auto& engine : velmora::EngineCandidates(game)) {
        if (files.IsFile(engine)) {
            const velmora::DllSearch search{engine, game, velmora::BinDirectoryOf(game), lines[1]};
            return Walked{game, velmora::FindWhatTheEngineLacks(files, search)};
        }
    }
    return std::nullopt;
}

// The order is fixed: the game's folder, the one passed last to the DLL search, then the system,
// wow and Windows folders.
std::vector<std::wstring> FolderLines(const char* folders, size_t foldersSize) {
    std::vector<std::wstring> lines;
    for (const auto line : LinesOf(velmora::rulebook::BytesOf(folders, foldersSize))) {
        lines.push_back(TextOf(line.data(), line.size()));
    }
    lines.resize(5);
    return lines;
}

}  // namespace

extern "C" {

// engineFound may be null. It separates "no engine was there", where the text is empty too, from
// an answer about an engine that was examined.
char* olm_what_windows_lacks(const char* folders, size_t foldersSize, olm_is_file_fn isFile, olm_read_fn read,
                             void* context, int* engineFound, size_t* size) {
    const auto lines = FolderLines(folders, foldersSize);
    CallerFiles files(isFile, read, context, lines[2], lines[3], lines[4]);
    const auto walked = Walk(files, lines);
    if (engineFound != nullptr) {
        *engineFound = walked ? 1 : 0;
    }
    return Handed(walked ? velmora::WhatWindowsLacksLine(walked->found, walked->game) : std::wstring(), size);
}

// Does the same walk and may add an offer to install what is lacking. With an offer, the first
// text is followed by the name, installer path, arguments, folder, notice and installing text,
// each after a line break. Callers depend on that order, and empty arguments still keep their
// line.
char* olm_what_windows_lacks_and_offer(const char* folders, size_t foldersSize, olm_is_file_fn isFile,
                                       olm_read_fn read, void* context, size_t* size) {
    const auto lines = FolderLines(folders, foldersSize);
    CallerFiles files(isFile, read, context, lines[2], lines[3], lines[4]);
    const auto walked = Walk(files, lines);
    if (!walked) {
        return Handed(std::wstring(), size);
    }
    auto answer = velmora::WhatWindowsLacksLine(walked->found, walked->game);
    // With nothing lacking there is nothing to offer, so the list of prerequisites is not even
    // read.
    if (walked->found.lacks.empty()) {
        return Handed(answer, size);
    }
    // The list too is read through the caller's function, up to the largest size allowed. If it
    // can't be read, there is no offer but the answer about what is lacking still stands.
    const auto list =
        files.ReadRange(velmora::PrerequisitesListPath(walked->game), 0, velmora::kLargestPrerequisitesList);
    const auto offer = list ? velmora::PrerequisiteFor(walked->found, velmora::ReadPrerequisites(*list))
                            : std::optional<velmora::Prerequisite>();
    if (offer) {
        const auto folder = velmora::PrerequisitesFolder(walked->game);
        answer += L"\n" + offer->name + L"\n" + velmora::JoinPath(folder, offer->installer) + L"\n" + offer->arguments +
                  L"\n" + folder + L"\n" + velmora::PrerequisiteNoticeText(*offer) + L"\n" +
                  velmora::PrerequisiteInstallingText(*offer);
    }
    return Handed(answer, size);
}

// Turns the caller's number into how the run went: 0 is ended, 1 is declined and anything else is
// unstarted. The code is passed along in all three cases. failed may be null, and is 1 only where
// PrerequisiteEndOf says Failed.
char* olm_prerequisite_ended(const char* name, size_t nameSize, int ended, uint32_t code, int* failed, size_t* size) {
    velmora::Prerequisite prerequisite;
    // Only the name is known here, so the afterwards text gets a Prerequisite whose other members
    // are at their defaults.
    prerequisite.name = TextOf(name, nameSize);
    const velmora::PermittedRun run{ended == 1   ? velmora::PermittedRun::Kind::Declined
                                    : ended == 0 ? velmora::PermittedRun::Kind::Ended
                                                 : velmora::PermittedRun::Kind::Unstarted,
                                    code};
    if (failed != nullptr) {
        *failed = velmora::PrerequisiteEndOf(run) == velmora::PrerequisiteEnd::Failed ? 1 : 0;
    }
    return Handed(velmora::PrerequisiteAfterwardsText(prerequisite, run), size);
}

}  // extern "C"
