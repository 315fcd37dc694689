/*
 * Checks how a program's imports are read from its bytes, how the DLLs behind them are searched
 * for and judged, and how the outcome reaches the player. BuildPe turns a PeSpec into an image,
 * and the fake host holds such images at Windows paths, so the tests need no real DLL. They follow
 * the data: ReadPeFacts gives the facts of one image, FindWhatTheEngineLacks walks from the engine
 * through the DLLs it finds, and WhatWindowsLacksText words the lacks. The RunEngine tests then
 * run the whole path and show that the engine's exit code decides whether it is taken at all.
 */
#include "engine/missing_dlls.h"

#include <gtest/gtest.h>

#include "engine/crash_report.h"
#include "engine/engine_run.h"
#include "engine/pe_image.h"
#include "engine/prerequisites.h"
#include "engine/windows_lacks.h"
#include "fake_host_services.h"
#include "pe_builder.h"

namespace velmora {
namespace {

using testing::BuildPe;
using testing::FakeHostServices;
using testing::PeSpec;

const std::wstring kGame = L"C:\\Juegos\\Velmora";
// The engine lies in bin and not in the game's own folder, so a test can tell which of the two a
// search looked in.
const std::wstring kBin = kGame + L"\\bin";
const std::wstring kEngine = kBin + L"\\olm_engine.exe";
const std::wstring kSystem = L"C:\\Windows\\System32";

TEST(ReadPeFacts, ReadsTheMachineTheImportsTheDelayLoadedOnesAndTheExports) {
    struct Case {
        const char* name;
        PeSpec spec;
    };
    // The last case has empty tables: exportsRead must still be true there, because an empty
    // export list is an answer and differs from one that could not be read.
    const Case cases[] = {
        {"a 64-bit program", {kMachineAmd64, false, {{"VCRUNTIME140.dll", {"memcpy", "__C_specific_handler"}},
                                                     {"KERNEL32.dll", {"ExitProcess"}}},
                              {{"XINPUT1_3.dll", {"XInputGetState"}}}, {}}},
        {"a 32-bit DLL", {kMachineI386, true, {{"MSVCR120.dll", {"malloc"}}}, {}, {"Juega", "Para", "Abre"}}},
        {"nothing imported or exported", {kMachineAmd64, true, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto facts = ReadPeFacts(BuildPe(c.spec));
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->machine, c.spec.machine);
        EXPECT_EQ(facts->isDll, c.spec.dll);
        // The count is asserted first because the loop below indexes facts->imports without a
        // check of its own.
        ASSERT_EQ(facts->imports.size(), c.spec.imports.size() + c.spec.delayImports.size());
        // The index runs on across both lists, since ordinary imports come first and delay-loaded
        // ones after them. In the 64-bit case, 0 and 1 are VCRUNTIME140.dll and KERNEL32.dll, and
        // 2 is XINPUT1_3.dll.
        std::size_t i = 0;
        for (const auto* list : {&c.spec.imports, &c.spec.delayImports}) {
            for (const auto& [dll, functions] : *list) {
                EXPECT_EQ(facts->imports[i].name, dll);
                EXPECT_EQ(facts->imports[i].functions, functions);
                // The address of the list being walked tells which kind is expected, so the spec
                // needs no flag of its own.
                EXPECT_EQ(facts->imports[i].delayLoaded, list == &c.spec.delayImports);
                ++i;
            }
        }
        EXPECT_TRUE(facts->exportsRead);
        EXPECT_EQ(facts->exports, c.spec.exports);
    }
}

TEST(ReadPeFacts, AFileCutShortOrOfAnotherKindGivesNothingOrWhatItHolds) {
    const std::string whole = BuildPe({kMachineAmd64, true, {{"VCRUNTIME140.dll", {"memcpy"}}}, {}, {"Juega"}});
    ASSERT_TRUE(ReadPeFacts(whole));  // the twin: the whole file
    // The cuts fall before, inside and after the headers. The last one, 0x210, leaves 16 bytes of
    // the import table at 0x200, less than one descriptor of 20 bytes.
    for (const std::size_t length : {std::size_t{0}, std::size_t{2}, std::size_t{0x40}, std::size_t{0x60},
                                     std::size_t{0x150}, std::size_t{0x200}, std::size_t{0x210}}) {
        SCOPED_TRACE(length);
        const auto facts = ReadPeFacts(whole.substr(0, length));
        // Both outcomes are allowed for a cut file, no facts or partial ones. What is ruled out is
        // a first import with a wrong name, which would send the search after a DLL nobody asked
        // for.
        if (facts) {
            EXPECT_TRUE(facts->imports.empty() || facts->imports[0].name == "VCRUNTIME140.dll");
        }
    }
    // Only the order of the first two bytes differs from the whole file, so the signature alone
    // must be enough to refuse it.
    EXPECT_FALSE(ReadPeFacts(std::string("ZM") + whole.substr(2)));
    EXPECT_FALSE(ReadPeFacts(std::string("not a program at all")));
    // A count of every name there could be, and an import table that names itself: capped, and read soon.
    std::string crafted = whole;
    // One import descriptor and its empty end entry take 20 bytes each, and the empty delay-load
    // entry takes 32. That puts the export directory at 0x200 + 40 + 32 = 0x248.
    const std::size_t exportDirectory = 0x200 + 20 * 2 + 32;  // after the import and delay-load descriptors
    // Offset 24 of an export directory holds its number of names, which becomes the largest value
    // 32 bits can hold.
    crafted.replace(exportDirectory + 24, 4, "\xff\xff\xff\xff");
    const auto facts = ReadPeFacts(crafted);
    ASSERT_TRUE(facts);
    // Exports that cannot be read do not discard the rest: the facts are still returned, with the
    // one import intact.
    EXPECT_FALSE(facts->exportsRead);
    EXPECT_EQ(facts->imports.size(), 1U);
}

// A game whose engine and DLLs the fake host holds, with Windows' own DLLs in its system folder.
struct Game {
    FakeHostServices host;

    // Enters the image both as content that can be read and as a path that exists. A second call
    // for another path adds to the same host, so a test builds its installation one file at a
    // time.
    void Put(const std::wstring& path, const PeSpec& spec) {
        host.AddFile(path, BuildPe(spec));
        host.existingPaths.insert(path);
    }

    // The argument is the PATH the engine was given. It is empty by default, so a test that leaves
    // it out finds DLLs only in the fixed places.
    [[nodiscard]] EngineLacks Lacks(const std::wstring& path = L"") {
        return FindWhatTheEngineLacks(host, {kEngine, kGame, kBin, path});
    }
};

// The import of ntdll.dll is there to be noticed: no test puts that file on the host, so walking
// on from this DLL would show up as a lack.
const PeSpec kKernel32{kMachineAmd64, true, {{"ntdll.dll", {"NtClose"}}}, {}, {"ExitProcess", "CreateFileW"}};

TEST(FindWhatTheEngineLacks, EveryDllThereLacksNothingAndWindowsOwnAreNotWalked) {
    Game game;
    // The three imports stand for three treatments: a DLL of Windows that is looked up but not
    // walked, an API set that is not looked up, and a DLL of the game that is walked in turn.
    game.Put(kEngine, {kMachineAmd64, false,
                       {{"KERNEL32.dll", {"ExitProcess"}}, {"api-ms-win-crt-runtime-l1-1-0.dll", {"_exit"}},
                        {"motor.dll", {"Juega"}}},
                       {}, {}});
    game.Put(kSystem + L"\\KERNEL32.dll", kKernel32);
    game.Put(kBin + L"\\motor.dll", {kMachineAmd64, true, {{"KERNEL32.dll", {"CreateFileW"}}}, {}, {"Juega"}});
    const auto found = game.Lacks();
    EXPECT_EQ(found.machine, kMachineAmd64);
    EXPECT_TRUE(found.lacks.empty());
    // ntdll, which only Windows' own kernel32 asks for, is never looked for; nor is an API set.
    for (const auto& call : game.host.calls) {
        EXPECT_EQ(call.find(L"ntdll"), std::wstring::npos) << call;
        EXPECT_EQ(call.find(L"api-ms-win"), std::wstring::npos) << call;
    }
}

TEST(FindWhatTheEngineLacks, NamesEachMissingWrongOrIncompleteDllAndWhoAsksForIt) {
    Game game;
    // Each import but motor.dll leads to one lack. GetNuevaCosa is not among the exports of
    // kKernel32, and ayuda.dll exports Ayuda but not Nada, so only the second function of each is
    // named. The engine is 64-bit, which makes the 32-bit viejo.dll the wrong kind.
    game.Put(kEngine, {kMachineAmd64, false,
                       {{"VCRUNTIME140.dll", {"memcpy"}}, {"KERNEL32.dll", {"ExitProcess", "GetNuevaCosa"}},
                        {"motor.dll", {"Juega"}}, {"viejo.dll", {}}, {"ayuda.dll", {"Ayuda", "Nada"}}},
                       {{"XINPUT1_3.dll", {"XInputGetState"}}}, {}});
    game.Put(kSystem + L"\\KERNEL32.dll", kKernel32);
    // A DLL of the game that asks for one nobody has.
    game.Put(kBin + L"\\motor.dll", {kMachineAmd64, true, {{"PhysXLoader.dll", {}}}, {}, {"Juega"}});
    game.Put(kBin + L"\\viejo.dll", {kMachineI386, true, {}, {}, {}});
    game.Put(kBin + L"\\ayuda.dll", {kMachineAmd64, true, {}, {}, {"Ayuda"}});
    const auto found = game.Lacks();
    struct Expected {
        DllLackKind kind;
        std::wstring dll;
        std::wstring importer;
        std::wstring foundAt;
        std::string function;
        bool delayLoaded;
    };
    // The order is part of what is tested: the engine's own lacks come first, in import order with
    // the delay-loaded one last, and then those of the DLLs it loads. PhysXLoader.dll is therefore
    // last, although motor.dll is the engine's third import. A DLL that was not found has no
    // foundAt, and only a missing function fills in function.
    const std::vector<Expected> expected{
        {DllLackKind::NotFound, L"VCRUNTIME140.dll", L"olm_engine.exe", L"", "", false},
        {DllLackKind::MissingFunction, L"KERNEL32.dll", L"olm_engine.exe", kSystem + L"\\KERNEL32.dll", "GetNuevaCosa",
         false},
        {DllLackKind::WrongKind, L"viejo.dll", L"olm_engine.exe", kBin + L"\\viejo.dll", "", false},
        {DllLackKind::MissingFunction, L"ayuda.dll", L"olm_engine.exe", kBin + L"\\ayuda.dll", "Nada", false},
        {DllLackKind::NotFound, L"XINPUT1_3.dll", L"olm_engine.exe", L"", "", true},
        {DllLackKind::NotFound, L"PhysXLoader.dll", L"motor.dll", L"", "", false},
    };
    ASSERT_EQ(found.lacks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found.lacks[i].kind, expected[i].kind);
        EXPECT_EQ(found.lacks[i].dll, expected[i].dll);
        EXPECT_EQ(found.lacks[i].importer, expected[i].importer);
        EXPECT_EQ(found.lacks[i].foundAt, expected[i].foundAt);
        EXPECT_EQ(found.lacks[i].function, expected[i].function);
        EXPECT_EQ(found.lacks[i].delayLoaded, expected[i].delayLoaded);
    }
    // Index 2 is viejo.dll, found in bin and so counted as the game's; index 1 is KERNEL32.dll
    // from the system folder, which is not.
    EXPECT_EQ(found.lacks[2].foundMachine, kMachineI386);
    EXPECT_TRUE(found.lacks[2].ofTheGame);
    EXPECT_FALSE(found.lacks[1].ofTheGame);
}

TEST(FindWhatTheEngineLacks, LooksWhereTheLoaderLooksInItsOrder) {
    struct Case {
        const char* name;
        std::wstring at;    // where the one copy of the DLL is
        std::wstring path;  // the PATH the engine got
        bool found;
    };
    // Each case has a single copy of the DLL, so an empty result means that this very folder was
    // searched. The PATH case also covers the form of the value: a first folder without the DLL, a
    // second one in quotes, and a semicolon at the end.
    const Case cases[] = {
        {"beside the engine", kBin + L"\\libsonido.dll", L"", true},
        {"in the game's folder, which is not the engine's", kGame + L"\\libsonido.dll", L"", false},
        {"in Windows' system folder", kSystem + L"\\libsonido.dll", L"", true},
        {"in Windows' folder", L"C:\\Windows\\libsonido.dll", L"", true},
        {"in a folder of the PATH", L"D:\\Herramientas\\libsonido.dll", L"C:\\Otra;\"D:\\Herramientas\";", true},
        {"in a folder not on the PATH", L"D:\\Herramientas\\libsonido.dll", L"C:\\Otra", false},
        {"in SysWOW64, for 32-bit programs only", L"C:\\Windows\\SysWOW64\\libsonido.dll", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        game.Put(kEngine, {kMachineAmd64, false, {{"libsonido.dll", {}}}, {}, {}});
        game.Put(c.at, {kMachineAmd64, true, {}, {}, {}});
        EXPECT_EQ(game.Lacks(c.path).lacks.empty(), c.found);
    }
    // A copy earlier in the order is the one taken, even of the wrong kind.
    Game game;
    game.Put(kEngine, {kMachineAmd64, false, {{"libsonido.dll", {}}}, {}, {}});
    game.Put(kBin + L"\\libsonido.dll", {kMachineI386, true, {}, {}, {}});
    // This 64-bit copy would do, so a search that went on past the unusable one in bin would
    // report nothing and fail the test.
    game.Put(kSystem + L"\\libsonido.dll", {kMachineAmd64, true, {}, {}, {}});
    const auto found = game.Lacks();
    ASSERT_EQ(found.lacks.size(), 1U);
    EXPECT_EQ(found.lacks[0].kind, DllLackKind::WrongKind);
}

TEST(FindWhatTheEngineLacks, AChainOfDllsThatLoopsIsWalkedOnceAndAnUnreadableEngineGivesNothing) {
    Game game;
    game.Put(kEngine, {kMachineAmd64, false, {{"a.dll", {}}}, {}, {}});
    game.Put(kBin + L"\\a.dll", {kMachineAmd64, true, {{"b.dll", {}}, {"falta.dll", {}}}, {}, {}});
    // The loop closes under another spelling, A.DLL for a.dll, so names have to be compared
    // without regard to case for the walk to end. Both DLLs also ask for falta.dll, which must
    // still give one lack and not two.
    game.Put(kBin + L"\\b.dll", {kMachineAmd64, true, {{"A.DLL", {}}, {"falta.dll", {}}}, {}, {}});
    const auto found = game.Lacks();
    ASSERT_EQ(found.lacks.size(), 1U);
    EXPECT_EQ(found.lacks[0].dll, L"falta.dll");
    EXPECT_EQ(game.host.CallsStartingWith(L"KindOfPath " + kBin + L"\\a.dll").size(), 1U);

    // A host without files gives the same empty list as an engine that lacks nothing, so an empty
    // list alone does not prove that the engine was read.
    FakeHostServices nothing;
    EXPECT_TRUE(FindWhatTheEngineLacks(nothing, {kEngine, kGame, kBin, L""}).lacks.empty());
}

TEST(WhatWindowsLacksText, NamesEachDllItsPackageAndWhatToDo) {
    // The machine given here is the engine's. It picks the package variant and the bit width named
    // in the text, while a DLL of the wrong kind carries its own in foundMachine.
    const auto text = [](std::vector<DllLack> lacks, std::uint16_t machine = kMachineAmd64) {
        return WhatWindowsLacksText({machine, std::move(lacks)}, kGame);
    };
    // The other DLLs that were not found are copies of this one with a new name and, where it
    // matters, another importer.
    const DllLack vcruntime{DllLackKind::NotFound, L"VCRUNTIME140.dll", L"olm_engine.exe", {}, {}, false, false, 0};
    EXPECT_EQ(text({vcruntime}),
              L"A tu Windows le falta VCRUNTIME140.dll, que viene con «Microsoft Visual C++ 2015-2022 "
              L"Redistributable (x64)». Instálalo desde la página de Microsoft y vuelve a jugar.");
    EXPECT_NE(text({vcruntime}, kMachineI386).find(L"Redistributable (x86)»"), std::wstring::npos);
    auto msvcp = vcruntime;
    msvcp.dll = L"MSVCP140.dll";
    auto physx = vcruntime;
    physx.dll = L"PhysXLoader.dll";
    physx.importer = L"motor.dll";
    // Lacks are grouped by package, in the order in which each package first appears. MSVCP140.dll
    // comes third but joins VCRUNTIME140.dll in the first paragraph, which turns to the plural,
    // and PhysXLoader.dll gets the second.
    EXPECT_EQ(text({vcruntime, physx, msvcp}),
              L"A tu Windows le faltan VCRUNTIME140.dll y MSVCP140.dll, que vienen con «Microsoft Visual C++ "
              L"2015-2022 Redistributable (x64)». Instálalo desde la página de Microsoft y vuelve a jugar.\n\n"
              L"A tu Windows le falta PhysXLoader.dll, que viene con «NVIDIA PhysX System Software». Instálalo "
              L"desde la página de NVIDIA y vuelve a jugar.");
    auto vulkan = vcruntime;
    vulkan.dll = L"vulkan-1.dll";
    // This DLL comes with the graphics driver, so the text names no package in quotes and lists
    // the makers' pages instead.
    EXPECT_EQ(text({vulkan}), L"A tu Windows le falta vulkan-1.dll, que viene con el controlador de tu tarjeta "
                              L"gráfica. Instala el más reciente desde la página de NVIDIA, AMD o Intel y vuelve a "
                              L"jugar.");
    auto unknown = vcruntime;
    unknown.dll = L"libraro.dll";
    unknown.importer = L"motor.dll";
    // With no known package there is nothing to install, so the text names the DLL that asks for
    // it, which is what support will need.
    EXPECT_EQ(text({unknown}), L"Falta libraro.dll, que pide motor.dll. No es un archivo del juego ni forma parte "
                               L"de Windows: pregunta al soporte del juego de dónde sale.");
    // A path inside the game's folder is shortened to bin\viejo.dll in the text, while the
    // KERNEL32.dll below lies outside it and keeps its full path.
    const DllLack wrong{DllLackKind::WrongKind, L"viejo.dll", L"olm_engine.exe", kBin + L"\\viejo.dll", {}, false,
                        true, kMachineI386};
    EXPECT_EQ(text({wrong}),
              L"El juego no puede usar bin\\viejo.dll, que pide olm_engine.exe: es de 32 bits y el juego es de 64 bits.");
    const DllLack function{DllLackKind::MissingFunction, L"KERNEL32.dll", L"olm_engine.exe",
                           kSystem + L"\\KERNEL32.dll", "GetNuevaCosa", false, false, 0};
    EXPECT_EQ(text({function}), L"C:\\Windows\\System32\\KERNEL32.dll no tiene la función «GetNuevaCosa», que "
                                L"pide olm_engine.exe: es de otra versión.");
    EXPECT_EQ(text({}), L"");
    // DirectX's June 2010 parts, every one of a family, and none of Windows' own of like names.
    for (const auto* dll : {L"d3dx9_43.dll", L"D3DX9_24.DLL", L"d3dcompiler_43.dll", L"X3DAudio1_7.dll",
                            L"xinput1_3.dll", L"d3dx11_43.dll", L"xaudio2_7.dll"}) {
        SCOPED_TRACE(dll);
        // Asserted before the next line reads the name, because PackageOf gives an empty result
        // for a DLL of no known package.
        ASSERT_TRUE(PackageOf(dll, kMachineAmd64));
        EXPECT_EQ(PackageOf(dll, kMachineAmd64)->name, L"DirectX End-User Runtimes (June 2010)");
    }
    // The number in the name decides, not its beginning: xinput1_3 and d3dcompiler_43 have a
    // package, xinput1_4 and d3dcompiler_47 have none.
    for (const auto* dll : {L"xinput1_4.dll", L"d3dcompiler_47.dll", L"xaudio2_9.dll", L"d3d9.dll", L"msvcrt.dll"}) {
        SCOPED_TRACE(dll);
        EXPECT_FALSE(PackageOf(dll, kMachineAmd64));
    }
}

TEST(RunEngine, AStartEndedForAMissingDllNamesItAndItsPackageAndOffersNoEmptyLog) {
    // Both rounds end with the same exit code, so the presence of the runtime is the only thing
    // that can change the text. The box itself appears either way.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "the runtime is there" : "the runtime is missing");
        Game game;
        game.host.fromShortcut = true;
        game.host.exitCode = 0xC0000135U;
        game.host.existingPaths.insert(kEngine);
        game.Put(kEngine, {kMachineAmd64, false, {{"VCRUNTIME140.dll", {"memcpy"}}}, {}, {}});
        if (present) {
            game.Put(kSystem + L"\\VCRUNTIME140.dll", {kMachineAmd64, true, {}, {}, {"memcpy"}});
        }
        // The engine's exit code is passed on unchanged, whatever the box said.
        EXPECT_EQ(RunEngine(game.host, L"\"" + kEngine + L"\"", kGame, kEngine), 0xC0000135U);
        ASSERT_EQ(game.host.messageBoxes.size(), 1U);
        EXPECT_TRUE(game.host.questions.empty()) << "the engine wrote nothing: no log to open";
        const auto& box = game.host.messageBoxes[0];
        EXPECT_EQ(box.caption, L"Velmora - El juego no pudo iniciarse");
        EXPECT_EQ(box.text.find(L"Reinstala"), std::wstring::npos) << "a reinstall brings no runtime";
        const bool named = box.text.find(L"A tu Windows le falta VCRUNTIME140.dll, que viene con «Microsoft "
                                         L"Visual C++ 2015-2022 Redistributable (x64)»") != std::wstring::npos;
        // With the runtime in the system folder the search finds no lack, and the box must not
        // blame a DLL that is there.
        EXPECT_EQ(named, !present);
    }
}

// The box offers the runtime's installer the game ships, runs it with Windows' permission prompt
// when the player says so, and says how it ended; without it, the box is the one above.
TEST(RunEngine, AStartThatLacksWhatTheGameShipsOffersToInstallItNow) {
    // The installer is a bare file name here; the start further down expects it to be resolved
    // against the folder that holds this list.
    const std::string list = "[vc2015]\r\nname=Microsoft Visual C++ 2015-2022 Redistributable (x64)\r\n"
                             "installer=vc_redist.x64.exe\r\narguments=/install /passive /norestart\r\n";
    const std::wstring listPath = kGame + L"\\prerequisites\\prerequisites.txt";
    // The rows cover each way out: installed, installed with a restart needed, permission refused,
    // offer declined, and nothing shipped. Exit codes 0 and 3010 both count as success and differ
    // only in the text that follows.
    const struct {
        bool shipped;
        BoxAnswer answer;
        PermittedRun run;
        const wchar_t* said;  // the box after the installer; none where it did not run
        bool failed;
    } rows[] = {
        {true, BoxAnswer::Yes, {PermittedRun::Kind::Ended, 0}, L"se ha instalado. Ya puedes volver a jugar.", false},
        {true, BoxAnswer::Yes, {PermittedRun::Kind::Ended, 3010}, L"se ha instalado. Reinicia el equipo", false},
        {true, BoxAnswer::Yes, {PermittedRun::Kind::Declined, 0}, L"no diste permiso a Windows", true},
        {true, BoxAnswer::No, {}, nullptr, false},
        {false, BoxAnswer::Yes, {}, nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said != nullptr ? row.said : row.shipped ? L"not wanted" : L"not shipped");
        Game game;
        game.host.fromShortcut = true;
        game.host.exitCode = 0xC0000135U;
        game.host.answer = row.answer;
        game.host.permittedRun = row.run;
        game.host.existingPaths.insert(kEngine);
        game.Put(kEngine, {kMachineAmd64, false, {{"VCRUNTIME140.dll", {"memcpy"}}}, {}, {}});
        if (row.shipped) {
            game.host.AddFile(listPath, list);
        }
        // Even after a successful installation the result is still that of the failed start: the
        // engine is not started again, and the text tells the player to do so.
        EXPECT_EQ(RunEngine(game.host, L"\"" + kEngine + L"\"", kGame, kEngine), 0xC0000135U);
        ASSERT_FALSE(game.host.messageBoxes.empty());
        const auto& box = game.host.messageBoxes[0];
        EXPECT_NE(box.text.find(L"A tu Windows le falta VCRUNTIME140.dll"), std::wstring::npos);
        // Without the list there is nothing to offer, so no buttons are shown and the Yes in this
        // row is never asked for.
        if (!row.shipped) {
            EXPECT_TRUE(game.host.choiceButtons.empty());
            EXPECT_TRUE(game.host.permittedStarts.empty());
            continue;
        }
        EXPECT_NE(box.text.find(L"El juego trae el instalador de «Microsoft Visual C++ 2015-2022 Redistributable "
                                L"(x64)». ¿Quieres instalarlo ahora?"),
                  std::wstring::npos);
        ASSERT_EQ(game.host.choiceButtons.size(), 1U);
        EXPECT_EQ(game.host.choiceButtons[0][0], L"&Instalar ahora");
        EXPECT_EQ(game.host.choiceButtons[0][1], L"&Cerrar");
        // The offer was made but declined, so nothing may be started and no second box may follow.
        if (row.said == nullptr) {
            EXPECT_TRUE(game.host.permittedStarts.empty());
            EXPECT_EQ(game.host.messageBoxes.size(), 1U);
            continue;
        }
        // One start is asserted before its fields are read. The installer runs in its own folder,
        // with the arguments exactly as the list gives them.
        ASSERT_EQ(game.host.permittedStarts.size(), 1U);
        EXPECT_EQ(game.host.permittedStarts[0].program, kGame + L"\\prerequisites\\vc_redist.x64.exe");
        EXPECT_EQ(game.host.permittedStarts[0].arguments, L"/install /passive /norestart");
        EXPECT_EQ(game.host.permittedStarts[0].folder, kGame + L"\\prerequisites");
        ASSERT_EQ(game.host.messageBoxes.size(), 2U);
        EXPECT_NE(game.host.messageBoxes[1].text.find(row.said), std::wstring::npos) << game.host.messageBoxes[1].text;
        // A finished installation is reported as information, while a refused permission must not
        // be.
        EXPECT_EQ(game.host.informations.size(), row.failed ? 0U : 1U);
    }
}

TEST(RunEngine, ACrashWhilePlayingNeverReadsTheEnginesDlls) {
    Game game;
    game.host.fromShortcut = true;
    game.host.exitCode = 0xC0000005U;
    // VCRUNTIME140.dll is nowhere on this host, so a search would find a lack. The exit code alone
    // must keep RunEngine from starting one, because a game that was already running had its DLLs.
    game.Put(kEngine, {kMachineAmd64, false, {{"VCRUNTIME140.dll", {"memcpy"}}}, {}, {}});
    EXPECT_EQ(RunEngine(game.host, L"\"" + kEngine + L"\"", kGame, kEngine), 0xC0000005U);
    // The record of runs is read, and nothing of the engine's.
    for (const auto& read : game.host.CallsStartingWith(L"ReadFileRange")) {
        EXPECT_EQ(read, L"ReadFileRange " + kGame + L"\\game_runs.txt");
    }
    // Here the player is asked a question, unlike after the failed start above, where there was no
    // log to open.
    ASSERT_EQ(game.host.questions.size(), 1U);
    EXPECT_EQ(game.host.questions[0].caption, L"Velmora - El juego se cerró");
}

}  // namespace
}  // namespace velmora
