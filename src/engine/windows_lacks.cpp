#include "engine/windows_lacks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "engine/pe_image.h"
#include "host/ascii_case.h"
#include "host/utf8_text.h"

namespace velmora {
namespace {

enum class Maker { VisualCpp2015, VisualCpp2013, VisualCpp2012, VisualCpp2010, DirectX, Driver, PhysX, OpenAl };

// A DLL's name, or the start of a family's names ("d3dx9_" for d3dx9_24.dll to d3dx9_43.dll),
// lower case, and the package it comes with.
struct PackageRow {
    const wchar_t* name;
    bool family;
    Maker maker;
};

constexpr std::array kPackageRows{
    PackageRow{L"vcruntime140.dll", false, Maker::VisualCpp2015},
    PackageRow{L"vcruntime140_1.dll", false, Maker::VisualCpp2015},
    PackageRow{L"msvcp140", true, Maker::VisualCpp2015},  // msvcp140.dll, _1, _2, _atomic_wait, _codecvt_ids
    PackageRow{L"concrt140.dll", false, Maker::VisualCpp2015},
    PackageRow{L"vccorlib140.dll", false, Maker::VisualCpp2015},
    PackageRow{L"vcomp140.dll", false, Maker::VisualCpp2015},
    PackageRow{L"vcamp140.dll", false, Maker::VisualCpp2015},
    PackageRow{L"msvcr120.dll", false, Maker::VisualCpp2013},
    PackageRow{L"msvcp120.dll", false, Maker::VisualCpp2013},
    PackageRow{L"vcomp120.dll", false, Maker::VisualCpp2013},
    PackageRow{L"msvcr110.dll", false, Maker::VisualCpp2012},
    PackageRow{L"msvcp110.dll", false, Maker::VisualCpp2012},
    PackageRow{L"vcomp110.dll", false, Maker::VisualCpp2012},
    PackageRow{L"msvcr100.dll", false, Maker::VisualCpp2010},
    PackageRow{L"msvcp100.dll", false, Maker::VisualCpp2010},
    PackageRow{L"vcomp100.dll", false, Maker::VisualCpp2010},
    // DirectX's optional parts, which Windows never carried: only the June 2010 runtime brings them.
    PackageRow{L"d3dx9_", true, Maker::DirectX},
    PackageRow{L"d3dx10", true, Maker::DirectX},
    PackageRow{L"d3dx11_", true, Maker::DirectX},
    PackageRow{L"d3dcompiler_3", true, Maker::DirectX},  // 33 to 39
    PackageRow{L"d3dcompiler_42.dll", false, Maker::DirectX},
    PackageRow{L"d3dcompiler_43.dll", false, Maker::DirectX},
    PackageRow{L"d3dcsx_", true, Maker::DirectX},
    PackageRow{L"xinput1_1.dll", false, Maker::DirectX},
    PackageRow{L"xinput1_2.dll", false, Maker::DirectX},
    PackageRow{L"xinput1_3.dll", false, Maker::DirectX},
    PackageRow{L"x3daudio1_", true, Maker::DirectX},
    PackageRow{L"xaudio2_", true, Maker::DirectX},  // 2_0 to 2_7: 2_8 and 2_9 are Windows' own (below)
    PackageRow{L"xapofx1_", true, Maker::DirectX},
    PackageRow{L"xactengine", true, Maker::DirectX},
    // Vulkan's loader comes with the graphics card's driver.
    PackageRow{L"vulkan-1.dll", false, Maker::Driver},
    PackageRow{L"physxloader.dll", false, Maker::PhysX},
    PackageRow{L"physxcore.dll", false, Maker::PhysX},
    PackageRow{L"physxcooking.dll", false, Maker::PhysX},
    PackageRow{L"physxdevice.dll", false, Maker::PhysX},
    PackageRow{L"openal32.dll", false, Maker::OpenAl},
};

constexpr wchar_t kFromMicrosoft[] = L"Instálalo desde la página de Microsoft y vuelve a jugar.";

std::wstring Folded(std::wstring_view text) {
    std::wstring folded(text);
    for (auto& c : folded) {
        c = FoldAscii(c);
    }
    return folded;
}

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

RuntimePackage PackageFor(Maker maker, std::uint16_t machine) {
    const std::wstring architecture = L" (" + Architecture(machine) + L")";
    switch (maker) {
        case Maker::VisualCpp2015:
            return {L"Microsoft Visual C++ 2015-2022 Redistributable" + architecture, kFromMicrosoft, false};
        case Maker::VisualCpp2013:
            return {L"Microsoft Visual C++ 2013 Redistributable" + architecture, kFromMicrosoft, false};
        case Maker::VisualCpp2012:
            return {L"Microsoft Visual C++ 2012 Redistributable" + architecture, kFromMicrosoft, false};
        case Maker::VisualCpp2010:
            return {L"Microsoft Visual C++ 2010 Redistributable" + architecture, kFromMicrosoft, false};
        case Maker::DirectX:
            return {L"DirectX End-User Runtimes (June 2010)", kFromMicrosoft, false};
        case Maker::Driver:
            return {L"el controlador de tu tarjeta gráfica",
                    L"Instala el más reciente desde la página de NVIDIA, AMD o Intel y vuelve a jugar.", true};
        case Maker::PhysX:
            return {L"NVIDIA PhysX System Software", L"Instálalo desde la página de NVIDIA y vuelve a jugar.", false};
        case Maker::OpenAl:
            return {L"OpenAL", L"Instálalo desde openal.org y vuelve a jugar.", false};
    }
    return {};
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

std::optional<RuntimePackage> PackageOf(std::wstring_view dll, std::uint16_t machine) {
    const auto folded = Folded(dll);
    // XAudio 2.8 and 2.9 come with Windows 8 and 10.
    if (folded == L"xaudio2_8.dll" || folded == L"xaudio2_9.dll") {
        return std::nullopt;
    }
    for (const auto& row : kPackageRows) {
        if (row.family ? folded.rfind(row.name, 0) == 0 && folded.size() > 4 && folded.ends_with(L".dll")
                       : folded == row.name) {
            return PackageFor(row.maker, machine);
        }
    }
    return std::nullopt;
}

std::wstring WhatWindowsLacksText(const EngineLacks& found, const std::wstring& gameFolder) {
    std::wstring text;
    const auto& lacks = found.lacks;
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
            for (std::size_t j = i; j < lacks.size(); ++j) {
                const auto other = j == i ? package : PackageOf(lacks[j].dll, found.machine);
                if (said[j] == 0 && lacks[j].kind == DllLackKind::NotFound && other && other->name == package->name) {
                    dlls.push_back(lacks[j].dll);
                    said[j] = 1;
                }
            }
            paragraph = PackageSentence(*package, dlls);
        } else {
            paragraph = LackSentence(lacks[i], found.machine, gameFolder);
            if (package && !lacks[i].ofTheGame) {
                paragraph += L" Instala " + (package->driver ? package->name : L"«" + package->name + L"»") +
                             L" de nuevo y vuelve a jugar.";
            }
        }
        text += (text.empty() ? L"" : L"\n\n") + paragraph;
    }
    return text;
}

}  // namespace velmora
