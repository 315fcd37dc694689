/*
 * Reads the game's list of shipped installers, picks the one that brings a DLL the engine lacks,
 * runs it with permission and words the outcome for the player. ReadGamePrerequisites gives the
 * list, PrerequisiteFor matches it against an EngineLacks, and InstallPrerequisite returns the
 * PermittedRun that the result texts are made from. Both the wording and the verdict of a run come
 * from one row of a table, found by ResultOf, so the two agree. Bad entries in the list are
 * dropped without an error.
 */
#include "engine/prerequisites.h"

#include <algorithm>

#include "engine/crash_report.h"
#include "engine/installation_check.h"
#include "engine/windows_lacks.h"
#include "host/ascii_case.h"
#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "host/utf8_text.h"
#include "prerequisite_results_table.h"

namespace velmora {
namespace {

constexpr wchar_t kFolderName[] = L"prerequisites";
constexpr wchar_t kListName[] = L"prerequisites.txt";
// A list is a few hundred bytes; anything past these is not one the release wrote.
constexpr std::size_t kMostPrerequisites = 32;
constexpr std::size_t kLongestValue = 1024;

// The carriage return is cut only at the end, so lists with Windows line endings read the same.
// The result is a view into `text` and lives only as long as its bytes.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Upper case is refused, not folded: `[abc-1]` is a key, `[Abc-1]` is not. Brings compares keys
// exactly.
bool IsKey(std::string_view key) {
    return !key.empty() && key.size() <= 64 && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// A path inside the prerequisites folder, by the rule of a path the game's list may name (no drive,
// no root, no "..", no stream, no device), to a program.
bool IsInstallerInside(const std::wstring& path) {
    return IsGameFilePath(path) && FoldedAscii(path).ends_with(L".exe");
}

// Folded here because Brings compares against a folded name. Runs of spaces give no empty words:
// `A.dll  b.dll` becomes `a.dll` and `b.dll`. Only a space separates.
std::vector<std::wstring> WordsOf(std::wstring_view text) {
    std::vector<std::wstring> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find(L' ', start), text.size());
        if (end > start) {
            words.push_back(FoldedAscii(text.substr(start, end - start)));
        }
        start = end + 1;
    }
    return words;
}

// Two ways to match: the package key that PackageKeyOf gives for the DLL equals the section's key,
// or the section's own `dlls` setting lists the DLL.
bool Brings(const Prerequisite& prerequisite, const std::wstring& dll) {
    const auto key = PackageKeyOf(dll);
    if (key && *key == prerequisite.key) {
        return true;
    }
    const auto folded = FoldedAscii(dll);
    return std::find(prerequisite.dlls.begin(), prerequisite.dlls.end(), folded) != prerequisite.dlls.end();
}

// Finds the table row whose `ended` equals the run's outcome in text, so an exit code of 1603
// looks for `1603`. An outcome without a row falls back to `other`, then to the first row, so the
// table must not be empty.
const prerequisite_results::Result& ResultOf(const PermittedRun& run) {
    std::wstring_view said = L"other";
    // Declared outside the switch because `said` views its characters during the search below.
    std::wstring code;
    switch (run.kind) {
        case PermittedRun::Kind::Declined:
            said = L"declined";
            break;
        case PermittedRun::Kind::Unstarted:
            said = L"unstarted";
            break;
        case PermittedRun::Kind::Ended:
            code = DecimalText(run.code);
            said = code;
            break;
    }
    for (const auto& result : prerequisite_results::kResults) {
        if (said == result.ended) {
            return result;
        }
    }
    for (const auto& result : prerequisite_results::kResults) {
        if (std::wstring_view(result.ended) == L"other") {
            return result;
        }
    }
    return prerequisite_results::kResults[0];
}

// A code of Windows' own (0xC0000005) as Windows writes it; an installer's (1603) in decimal.
std::wstring CodeText(ExitCode code) {
    return code < 0x80000000U ? DecimalText(code) : HexCode(code);
}

}  // namespace

std::wstring PrerequisitesFolder(const std::wstring& gameFolder) {
    return JoinPath(gameFolder, kFolderName);
}

std::wstring PrerequisitesListPath(const std::wstring& gameFolder) {
    return JoinPath(PrerequisitesFolder(gameFolder), kListName);
}

// Reads sections of `[key]` lines followed by `setting=value` lines. A section is judged only when
// it closes, so its settings may come in any order.
std::vector<Prerequisite> ReadPrerequisites(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    std::vector<Prerequisite> found;
    Prerequisite current;
    bool inSection = false;
    // Closes the open section, keeping it only with a name, an acceptable installer path, a key
    // not seen before and room in the list. Of two sections with the same key the first complete
    // one wins. `current` is replaced either way, so nothing leaks into the next section.
    const auto finish = [&found, &current, &inSection] {
        if (inSection && !current.name.empty() && IsInstallerInside(current.installer) &&
            found.size() < kMostPrerequisites &&
            std::none_of(found.begin(), found.end(), [&](const Prerequisite& p) { return p.key == current.key; })) {
            found.push_back(std::move(current));
        }
        current = Prerequisite{};
        inSection = false;
    };
    while (!bytes.empty()) {
        const auto end = std::min(bytes.find('\n'), bytes.size());
        const auto line = Trimmed(bytes.substr(0, end));
        // The last line may lack its newline; `end` is then the whole size, and the inner min
        // keeps the removal within the text.
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            // Runs before the new key is checked, so a header with a bad key still ends the
            // section above it. The lines under that header are then skipped, as no section is
            // open.
            finish();
            // The line has at least two characters here, since one cannot be both brackets, so the
            // subtraction does not wrap. `[]` gives an empty key, which IsKey refuses.
            const auto key = line.substr(1, line.size() - 2);
            if (IsKey(key)) {
                current.key = DecodeUtf8Lossy(key);
                inSection = true;
            }
            continue;
        }
        const auto equals = line.find('=');
        // The split is at the first equals sign, so a value may hold more of them:
        // `arguments=/log=x` gives `/log=x`. The length is measured before trimming and counts the
        // sign itself.
        if (!inSection || equals == std::string_view::npos || line.size() - equals > kLongestValue) {
            continue;
        }
        const auto setting = Trimmed(line.substr(0, equals));
        auto value = DecodeUtf8Lossy(Trimmed(line.substr(equals + 1)));
        // The length 4 is given because the set begins with a NUL, at which a plain literal would
        // end.
        if (value.find_first_of(std::wstring_view(L"\0\r\n\t", 4)) != std::wstring::npos) {
            continue;
        }
        // An unknown setting is ignored, and a repeated one replaces the earlier value.
        if (setting == "name") {
            current.name = std::move(value);
        } else if (setting == "installer") {
            current.installer = std::move(value);
        } else if (setting == "arguments") {
            current.arguments = std::move(value);
        } else if (setting == "dlls") {
            current.dlls = WordsOf(value);
        }
    }
    // No header follows the last section, so it has to be closed here or it would be lost.
    finish();
    return found;
}

// A list that cannot be read gives an empty vector, the same as a game that ships no installers.
std::vector<Prerequisite> ReadGamePrerequisites(HostServices& host, const std::wstring& gameFolder) {
    const auto bytes = host.ReadFileRange(PrerequisitesListPath(gameFolder), 0, kLargestPrerequisitesList);
    return bytes ? ReadPrerequisites(*bytes) : std::vector<Prerequisite>{};
}

// The order of the lacks decides, not that of the list: the first lack that a shipped package
// brings settles the choice. A DLL that is missing, of the wrong kind or short of a function
// counts alike.
std::optional<Prerequisite> PrerequisiteFor(const EngineLacks& found, const std::vector<Prerequisite>& shipped) {
    for (const auto& lack : found.lacks) {
        // A DLL of the game's own is no package's to install.
        if (lack.ofTheGame) {
            continue;
        }
        for (const auto& prerequisite : shipped) {
            if (Brings(prerequisite, lack.dll)) {
                return prerequisite;
            }
        }
    }
    return std::nullopt;
}

PrerequisiteEnd PrerequisiteEndOf(const PermittedRun& run) noexcept {
    const std::wstring_view kind = ResultOf(run).kind;
    // A kind in the table other than these two counts as a failure.
    return kind == L"ok" ? PrerequisiteEnd::Installed
                         : kind == L"restart" ? PrerequisiteEnd::Restart : PrerequisiteEnd::Failed;
}

std::wstring PrerequisiteResultText(const Prerequisite& prerequisite, const PermittedRun& run) {
    std::wstring words = ResultOf(run).words;
    // Not every row needs a code: words without the mark stay as they are. The 6 is the length of
    // `{code}`, and only its first occurrence is replaced.
    if (const auto at = words.find(L"{code}"); at != std::wstring::npos) {
        words.replace(at, 6, CodeText(run.code));
    }
    return L"«" + prerequisite.name + L"» " + words;
}

PermittedRun InstallPrerequisite(HostServices& host, const std::wstring& gameFolder, const Prerequisite& prerequisite) {
    // Checked again although ReadPrerequisites did so, because a Prerequisite can reach this
    // function by another way. On refusal nothing is run and a default PermittedRun comes back.
    if (!IsInstallerInside(prerequisite.installer)) {
        return {};
    }
    const auto folder = PrerequisitesFolder(gameFolder);
    return host.RunWithPermission(JoinPath(folder, prerequisite.installer), prerequisite.arguments, folder);
}

// Tells the player to press `Instalar ahora`, so that button's label and this text have to agree.
std::wstring PrerequisiteNoticeText(const Prerequisite& prerequisite) {
    return L"El juego trae el instalador de «" + prerequisite.name +
           L"», que se instala para todo el equipo: pulsa Instalar ahora y Windows te pedirá permiso.";
}

std::wstring PrerequisiteInstallingText(const Prerequisite& prerequisite) {
    return L"Instalando «" + prerequisite.name + L"»… Windows te pedirá permiso.";
}

// Adds what comes next to the result: play again after a success, a warning after a failure. For a
// restart the table's words stand alone.
std::wstring PrerequisiteAfterwardsText(const Prerequisite& prerequisite, const PermittedRun& run) {
    const auto said = PrerequisiteResultText(prerequisite, run);
    switch (PrerequisiteEndOf(run)) {
        case PrerequisiteEnd::Installed:
            return said + L" Ya puedes volver a jugar.";
        case PrerequisiteEnd::Restart:
            return said;
        case PrerequisiteEnd::Failed:
            break;
    }
    return said + L" El juego no podrá iniciarse sin él.";
}

// Worded as a question to be answered yes or no, where PrerequisiteNoticeText points to a button.
std::wstring PrerequisiteOfferText(const Prerequisite& prerequisite) {
    return L"El juego trae el instalador de «" + prerequisite.name +
           L"». ¿Quieres instalarlo ahora? Se instala para todo el equipo, así que Windows te pedirá permiso.";
}

}  // namespace velmora
