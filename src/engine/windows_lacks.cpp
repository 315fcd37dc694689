/*
 * Turns the DLL problems found for an engine into Spanish paragraphs for the player. Each DLL's
 * name is looked up in the package table; the missing DLLs of one package share a sentence, and
 * any other lack gets a paragraph of its own according to its kind. The engine's machine goes
 * along the whole way, because it completes a package's name and tells the player what kind of
 * program the game is. The one-line form is made from the finished paragraphs, so it depends on
 * the blank line that separates them.
 */
#include "engine/windows_lacks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "engine/pe_image.h"
#include "host/ascii_case.h"
#include "host/utf8_text.h"
#include "runtime_packages_table.h"

namespace velmora {
namespace {

constexpr wchar_t kFromMicrosoft[] = L"Instálalo desde la página de Microsoft y vuelve a jugar.";

// A machine that is neither x86 nor ARM64 reads as x64, an unknown one included.
std::wstring Architecture(std::uint16_t machine) {
    switch (machine) {
        case kMachineI386:
            return L"x86";
        case kMachineArm64:
            return L"ARM64";
        default:
            return L"x64";
    }
}

// A package of the table as the player reads it: its name for the engine's machine, and what to do.
RuntimePackage PackageFor(const runtime_packages::Package& package, std::uint16_t machine) {
    const std::wstring_view key = package.key;
    // The driver leaves early because its name is a description with its article, not a product's
    // title. The flag set here makes the sentences leave off the «» they put around other
    // packages.
    if (key == L"driver") {
        return {L"el controlador de tu tarjeta gráfica",
                L"Instala el más reciente desde la página de NVIDIA, AMD o Intel y vuelve a jugar.", true};
    }
    std::wstring name = package.name;
    if (const auto arch = name.find(L"{arch}"); arch != std::wstring::npos) {
        // The 6 is the length of "{arch}". Only the first one is replaced, and a name without it
        // stays as the table has it.
        name.replace(arch, 6, Architecture(machine));
    }
    const wchar_t* whatToDo = key == L"physx"    ? L"Instálalo desde la página de NVIDIA y vuelve a jugar."
                              : key == L"openal" ? L"Instálalo desde openal.org y vuelve a jugar."
                                                 : kFromMicrosoft;
    return {std::move(name), whatToDo, false};
}

// What a machine's programs are, as a player reads it: "de 64 bits", "de 32 bits", "para ARM64".
std::wstring KindOf(std::uint16_t machine) {
    switch (machine) {
        case kMachineAmd64:
            return L"de 64 bits";
        case kMachineI386:
            return L"de 32 bits";
        case kMachineArm64:
            return L"para ARM64";
        default:
            return L"para otro procesador";
    }
}

// A path as the player finds it: from the game's folder where it lies there.
std::wstring Shown(const std::wstring& path, const std::wstring& gameFolder) {
    // The path must be at least two characters longer than the folder, so that something is left
    // after the backslash. The test for that backslash keeps a neighbour out: with the folder
    // "C:\Juego", "C:\Juego\bin\a.dll" becomes "bin\a.dll", but "C:\Juego2\a.dll" stays whole.
    if (!gameFolder.empty() && path.size() > gameFolder.size() + 1 &&
        EqualsIgnoringAsciiCase(std::wstring_view(path).substr(0, gameFolder.size()), gameFolder) &&
        path[gameFolder.size()] == L'\\') {
        return path.substr(gameFolder.size() + 1);
    }
    return path;
}

// "A", "A y B", "A, B y C".
std::wstring Listed(const std::vector<std::wstring>& names) {
    std::wstring text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            // The last name is joined with "y" and those before it with a comma: of three names,
            // the second gets ", " and the third " y ".
            text += i + 1 == names.size() ? L" y " : L", ";
        }
        text += names[i];
    }
    return text;
}

std::wstring PackageSentence(const RuntimePackage& package, const std::vector<std::wstring>& dlls) {
    const bool several = dlls.size() > 1;
    const std::wstring from = package.driver ? package.name : L"«" + package.name + L"»";
    return std::wstring(several ? L"A tu Windows le faltan " : L"A tu Windows le falta ") + Listed(dlls) +
           (several ? L", que vienen con " : L", que viene con ") + from + L". " + package.whatToDo;
}

std::wstring LackSentence(const DllLack& lack, std::uint16_t machine, const std::wstring& gameFolder) {
    switch (lack.kind) {
        case DllLackKind::NotFound:
            return L"Falta " + lack.dll + L", que pide " + lack.importer +
                   L". No es un archivo del juego ni forma parte de Windows: pregunta al soporte del juego de "
                   L"dónde sale.";
        case DllLackKind::WrongKind: {
            // A machine of 0 means there is no kind to name, so the sentence says the file is no
            // usable DLL instead of comparing it with the game's kind.
            const std::wstring what = lack.foundMachine == 0 ? L"no es un archivo DLL que Windows pueda usar"
                                                             : L"es " + KindOf(lack.foundMachine) +
                                                                   L" y el juego es " + KindOf(machine);
            return L"El juego no puede usar " + Shown(lack.foundAt, gameFolder) + L", que pide " + lack.importer +
                   L": " + what + L".";
        }
        case DllLackKind::MissingFunction:
            return Shown(lack.foundAt, gameFolder) + L" no tiene la función «" + DecodeUtf8Lossy(lack.function) +
                   L"», que pide " + lack.importer + L": es de otra versión.";
    }
    return {};
}

}  // namespace

namespace {

// Only `dll` is folded, so the table's names must be in lower case to match. A family row takes
// any name that begins with its own and ends in ".dll"; other rows need the whole name. The first
// matching row wins, so the table's order matters where two could match. The result points into
// the table and is null when no row matches.
const runtime_packages::Package* TablePackageOf(std::wstring_view dll) {
    const auto folded = FoldedAscii(dll);
    for (const auto& row : runtime_packages::kDlls) {
        if (row.family ? folded.rfind(row.name, 0) == 0 && folded.ends_with(L".dll") : folded == row.name) {
            return &runtime_packages::kPackages[row.package];
        }
    }
    return nullptr;
}

}  // namespace

std::optional<std::wstring_view> PackageKeyOf(std::wstring_view dll) {
    const auto* package = TablePackageOf(dll);
    return package != nullptr ? std::optional<std::wstring_view>(package->key) : std::nullopt;
}

std::optional<RuntimePackage> PackageOf(std::wstring_view dll, std::uint16_t machine) {
    const auto* package = TablePackageOf(dll);
    return package != nullptr ? std::optional<RuntimePackage>(PackageFor(*package, machine)) : std::nullopt;
}

std::wstring WhatWindowsLacksText(const EngineLacks& found, const std::wstring& gameFolder) {
    std::wstring text;
    const auto& lacks = found.lacks;
    // Marks the lacks that an earlier package's sentence has already named, so that the outer loop
    // passes over them.
    std::vector<char> said(lacks.size(), 0);  // char, not bool: the bit vector costs more code than it saves
    for (std::size_t i = 0; i < lacks.size(); ++i) {
        if (said[i] != 0) {
            continue;
        }
        const auto package = PackageOf(lacks[i].dll, found.machine);
        std::wstring paragraph;
        if (lacks[i].kind == DllLackKind::NotFound && package) {
            // Every missing DLL of one package in one sentence, in the order they were found.
            std::vector<std::wstring> dlls;
            // Starting at `i` is enough, since any earlier DLL of this package was gathered when
            // its first one came up. If A and C come with one package and B with none, the first
            // paragraph names A and C, the second B, and C's own turn is skipped.
            for (std::size_t j = i; j < lacks.size(); ++j) {
                const auto other = j == i ? package : PackageOf(lacks[j].dll, found.machine);
                // Packages are told apart by their finished names, which is sound because both
                // were made for the same machine.
                if (said[j] == 0 && lacks[j].kind == DllLackKind::NotFound && other && other->name == package->name) {
                    dlls.push_back(lacks[j].dll);
                    said[j] = 1;
                }
            }
            paragraph = PackageSentence(*package, dlls);
        } else {
            paragraph = LackSentence(lacks[i], found.machine, gameFolder);
            // The DLL is there but unusable, or it is missing and has no package. Reinstalling is
            // advised only where a package is known and the file is not the game's own.
            if (package && !lacks[i].ofTheGame) {
                paragraph += L" Instala " + (package->driver ? package->name : L"«" + package->name + L"»") +
                             L" de nuevo y vuelve a jugar.";
            }
        }
        text += (text.empty() ? L"" : L"\n\n") + paragraph;
    }
    return text;
}

std::wstring WhatWindowsLacksLine(const EngineLacks& found, const std::wstring& gameFolder) {
    auto text = WhatWindowsLacksText(found, gameFolder);
    // Each replacement shortens the text by one character and the search goes on from the same
    // place, so the loop ends once no pair is left.
    for (auto at = text.find(L"\n\n"); at != std::wstring::npos; at = text.find(L"\n\n", at)) {
        text.replace(at, 2, L" ");
    }
    return text;
}

}  // namespace velmora
