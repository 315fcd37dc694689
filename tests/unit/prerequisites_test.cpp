/*
 * Checks how a list of setup prerequisites is read from bytes, how one entry is picked for the
 * DLLs an engine lacks, and how the end of an installer is told to the player. The steps follow
 * one another: ReadPrerequisites turns text into entries, PrerequisiteFor matches them against an
 * EngineLacks, and a PermittedRun then becomes a PrerequisiteEnd and a sentence. The tests share
 * one sample list and two small builders, and no state that changes. The sentences are spelled out
 * in Spanish, so new wording has to be changed here too.
 */
#include "engine/prerequisites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pe_image.h"

namespace velmora {
namespace {

// Holds the forms a reader has to get past: a comment, blank lines, CRLF ends, an empty value, and
// two spaces between DLL names.
constexpr char kList[] =
    "# What the setup installs\r\n"
    "\r\n"
    "[vc2015]\r\n"
    "name=Microsoft Visual C++ 2015-2022 Redistributable (x64)\r\n"
    "installer=vc_redist.x64.exe\r\n"
    "arguments=/install /passive /norestart\r\n"
    "\r\n"
    "[openal]\r\n"
    "name=OpenAL\r\n"
    "installer=OpenAL\\oalinst.exe\r\n"
    "arguments=\r\n"
    "dlls=OpenAL32.dll  wrap_oal.dll\r\n";

TEST(ReadPrerequisites, ReadsEachSectionInItsOrder) {
    // The second round puts a UTF-8 byte order mark in front; without skipping it, the reader
    // would see a first line that no longer starts with #.
    for (const std::string& bytes : {std::string(kList), "\xEF\xBB\xBF" + std::string(kList)}) {
        const auto found = ReadPrerequisites(bytes);
        ASSERT_EQ(found.size(), 2U);
        EXPECT_EQ(found[0].key, L"vc2015");
        EXPECT_EQ(found[0].name, L"Microsoft Visual C++ 2015-2022 Redistributable (x64)");
        EXPECT_EQ(found[0].installer, L"vc_redist.x64.exe");
        EXPECT_EQ(found[0].arguments, L"/install /passive /norestart");
        EXPECT_TRUE(found[0].dlls.empty());
        EXPECT_EQ(found[1].installer, L"OpenAL\\oalinst.exe");
        EXPECT_EQ(found[1].arguments, L"");
        // The names come back in lower case, and the double space between them makes no empty
        // third name.
        EXPECT_EQ(found[1].dlls, (std::vector<std::wstring>{L"openal32.dll", L"wrap_oal.dll"}));
    }
}

// The list is a file of the game's: an installer it names outside the prerequisites folder, or
// one that is no program, is never run. Each beside its twin that is taken.
TEST(ReadPrerequisites, TakesNoInstallerOutsideItsFolderOrThatIsNoProgram) {
    // The refused paths climb out with dots, start at a drive, a share or a root, hold an empty
    // part or a colon, or do not end in .exe. Letter case and the kind of slash do not matter.
    const struct {
        const char* installer;
        bool taken;
    } rows[] = {
        {"vc_redist.x64.exe", true},
        {"DirectX\\DXSETUP.exe", true},
        {"DirectX/DXSETUP.EXE", true},
        {"..\\vc_redist.x64.exe", false},
        {"DirectX\\..\\..\\Velmora.exe", false},
        {"...\\x.exe", false},
        {"C:\\Windows\\System32\\cmd.exe", false},
        {"\\\\servidor\\x.exe", false},
        {"\\x.exe", false},
        {"/x.exe", false},
        {"a\\\\x.exe", false},
        {"x.exe:stream", false},
        {"instalar.bat", false},
        {"instalar.exe.txt", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.installer);
        const auto found = ReadPrerequisites(std::string("[uno]\nname=Uno\ninstaller=") + row.installer + "\n");
        // A refused installer drops its whole section, even though the name and key are good.
        ASSERT_EQ(found.size(), row.taken ? 1U : 0U);
        if (row.taken) {
            const std::string installer = row.installer;
            // Widening char by char holds because the rows are ASCII. The path comes back as
            // written, so DirectX/DXSETUP.EXE keeps its slash and capitals.
            EXPECT_EQ(found[0].installer, std::wstring(installer.begin(), installer.end()));
        }
    }
}

TEST(ReadPrerequisites, APrerequisiteWithoutANameOrAKeyOrTwiceIsTakenOnce) {
    const auto found = ReadPrerequisites(
        "name=antes de una sección\n[sin-nombre]\ninstaller=a.exe\n[Mayúsculas]\nname=M\ninstaller=m.exe\n"
        "[uno]\nname=Uno\ninstaller=uno.exe\n[uno]\nname=Otra vez\ninstaller=otra.exe\n[dos]\nname=Dos\n"
        "installer=dos.exe\ncampo raro\nnombre=nada\n");
    // Two of five sections remain: one has no name, one has a key with capitals and an accent, and
    // the second uno loses to the first. The stray line and the unknown field inside dos do not
    // spoil it.
    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(found[0].name, L"Uno");
    EXPECT_EQ(found[1].name, L"Dos");
    EXPECT_TRUE(ReadPrerequisites("").empty());
}

EngineLacks Lacking(std::vector<DllLack> lacks) {
    return {kMachineAmd64, std::move(lacks)};
}

DllLack NotFound(const wchar_t* dll) {
    return {DllLackKind::NotFound, dll, L"olm_engine.exe", {}, {}, false, false, 0};
}

TEST(PrerequisiteFor, APrerequisiteOfTheLackingDllsPackageOrThatNamesIt) {
    const auto shipped = ReadPrerequisites(kList);
    // The vc2015 section has no dlls line, so this match cannot come from a listed file name.
    const auto vc = PrerequisiteFor(Lacking({NotFound(L"VCRUNTIME140.dll")}), shipped);
    ASSERT_TRUE(vc);
    EXPECT_EQ(vc->key, L"vc2015");
    // The first DLL matches nothing and the search goes on to the second, which is found although
    // its capitals differ from the list.
    const auto openal = PrerequisiteFor(Lacking({NotFound(L"libraro.dll"), NotFound(L"OPENAL32.DLL")}), shipped);
    ASSERT_TRUE(openal);
    EXPECT_EQ(openal->key, L"openal");
    // An older runtime, without a function the engine asks for: the shipped one is newer.
    DllLack older{DllLackKind::MissingFunction, L"MSVCP140.dll", L"olm_engine.exe",
                  L"C:\\Windows\\System32\\MSVCP140.dll", "?nueva@std@@", false, false, 0};
    EXPECT_TRUE(PrerequisiteFor(Lacking({older}), shipped));
    // The twins: nothing shipped for it, a DLL of the game's own, nothing lacking.
    EXPECT_FALSE(PrerequisiteFor(Lacking({NotFound(L"d3dx9_43.dll")}), shipped));
    EXPECT_FALSE(PrerequisiteFor(Lacking({NotFound(L"VCRUNTIME140.dll")}), {}));
    DllLack ofTheGame = NotFound(L"vcruntime140.dll");
    ofTheGame.kind = DllLackKind::WrongKind;
    ofTheGame.ofTheGame = true;
    EXPECT_FALSE(PrerequisiteFor(Lacking({ofTheGame}), shipped));
    EXPECT_FALSE(PrerequisiteFor(Lacking({}), shipped));
}

TEST(PrerequisiteResultText, SaysHowEachEndingWentAndWhatItMeans) {
    const Prerequisite vc{L"vc2015", L"Microsoft Visual C++ 2015-2022 Redistributable (x64)", L"vc_redist.x64.exe",
                          {}, {}};
    // Declined and Unstarted also carry code 0, the code of a good install, so the kind has to be
    // looked at before the code. A code other than 0 is not always a failure either: 1638 counts
    // as Installed, 3010 and 1641 as Restart.
    const auto ended = [](ExitCode code) { return PermittedRun{PermittedRun::Kind::Ended, code}; };
    const struct {
        PermittedRun run;
        PrerequisiteEnd end;
        const wchar_t* words;
    } rows[] = {
        {ended(0), PrerequisiteEnd::Installed, L"se ha instalado."},
        {ended(1638), PrerequisiteEnd::Installed, L"ya estaba en tu Windows, en una versión igual o más nueva."},
        {ended(3010), PrerequisiteEnd::Restart, L"se ha instalado. Reinicia el equipo antes de jugar."},
        {ended(1641), PrerequisiteEnd::Restart, L"se ha instalado, y Windows reinicia el equipo para terminar."},
        {ended(1602), PrerequisiteEnd::Failed, L"no se ha instalado: se canceló su instalación."},
        {ended(1603), PrerequisiteEnd::Failed, L"no se ha instalado: su instalador terminó con el código 1603."},
        {ended(0xC0000005U), PrerequisiteEnd::Failed,
         L"no se ha instalado: su instalador terminó con el código 0xC0000005."},
        {{PermittedRun::Kind::Declined, 0}, PrerequisiteEnd::Failed,
         L"no se ha instalado: no diste permiso a Windows para instalarlo."},
        {{PermittedRun::Kind::Unstarted, 0}, PrerequisiteEnd::Failed,
         L"no se ha instalado: Windows no pudo abrir su instalador."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.run.code);
        EXPECT_EQ(PrerequisiteEndOf(row.run), row.end);
        EXPECT_EQ(PrerequisiteResultText(vc, row.run), L"«" + vc.name + L"» " + row.words);
    }
}

}  // namespace
}  // namespace velmora
