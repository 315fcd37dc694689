#pragma once

// The list of the game's files every package carries beside Velmora.exe, and the quick check of
// an installation against it: when the game cannot start, the player is told which files are
// missing or no longer the same, and how to get them back.
//
// The list is what sha256sum writes and reads ("<sha256>  <path>", UTF-8, paths relative to the
// game's folder with "/" between their parts), each entry after a comment line with the file's
// size ("# <bytes> <path>"), which the checksum tools pass over.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_services.h"

namespace velmora {

inline constexpr wchar_t kFileListName[] = L"olm_files.sha256";
// The setup's record of the files it installed (UTF-16, a path a line): a folder with it came
// from the setup, and a patch keeps it the new version's.
inline constexpr wchar_t kSetupRecordName[] = L"Desinstalar.dat";

// What the box says of the files, and the Python window too, through the rulebook.
inline constexpr wchar_t kOneFileProblemText[] = L"Falta o ha cambiado este archivo del juego:";
inline constexpr wchar_t kFileProblemsText[] = L"Faltan o han cambiado estos archivos del juego:";
inline constexpr wchar_t kMissingFileText[] = L"(no está)";
inline constexpr wchar_t kChangedFileText[] = L"(ha cambiado)";
inline constexpr wchar_t kMoreFilesText[] = L"… y %N más.";
inline constexpr wchar_t kGetFilesBackText[] =
    L"Puede que un antivirus haya quitado archivos del juego o que una copia o una descarga se quedara a medias. Para "
    L"recuperarlos, vuelve a ejecutar el instalador del juego, o descomprime otra vez su ZIP en esta carpeta: tus "
    L"ajustes y tus partidas se conservan.";
// The same in one sentence, for a settings window's outcome line, which has room for no list:
// "Falta bin\motor.dll: …", "Faltan o han cambiado bin\motor.dll y 3 archivos más: …".
inline constexpr wchar_t kOneMissingFileText[] = L"Falta";
inline constexpr wchar_t kOneChangedFileText[] = L"Ha cambiado";
inline constexpr wchar_t kSomeFilesText[] = L"Faltan o han cambiado";
inline constexpr wchar_t kAndMoreFilesText[] = L"y %N archivos más";
inline constexpr wchar_t kGetFilesBackLineText[] =
    L"puede que un antivirus haya quitado archivos del juego; vuelve a ejecutar el instalador del juego o descomprime "
    L"otra vez su "
    L"ZIP en esta carpeta.";
// What "Comprobar archivos" ends with, besides the problems' words.
inline constexpr wchar_t kAllFilesWellText[] = L"Los %N archivos del juego están bien.";
inline constexpr wchar_t kNoFileListText[] =
    L"No se puede comprobar: esta instalación no tiene la lista de sus archivos (es de una versión anterior del "
    L"juego).";
inline constexpr wchar_t kNoHashingText[] =
    L"No se puede comprobar: Windows no ha dejado calcular las sumas de los archivos.";
// What the checks say of lines that name no file of the game's folder, and of a list longer than
// they read: neither is ever passed over without a word.
inline constexpr wchar_t kNotGameFilesText[] =
    L"La lista de archivos tiene %N líneas que no son archivos del juego; no se han comprobado.";
inline constexpr wchar_t kOneNotGameFileText[] =
    L"La lista de archivos tiene 1 línea que no es un archivo del juego; no se ha comprobado.";
inline constexpr wchar_t kListCutText[] =
    L"La lista de archivos es más larga de lo que se lee (64 MB): solo se han comprobado los archivos de su "
    L"principio.";
// What the checks say of files that no list names in the game's own folders (leftover_files.h).
inline constexpr wchar_t kOneLeftoverText[] = L"Sobra este archivo, que no es de esta versión del juego:";
inline constexpr wchar_t kLeftoversText[] = L"Sobran estos archivos, que no son de esta versión del juego:";
inline constexpr wchar_t kLeftoverFileText[] = L"(sobra)";
inline constexpr wchar_t kRemoveLeftoversText[] =
    L"El juego puede tomarlos por suyos y fallar: bórralos. Suelen quedar al descomprimir una versión nueva encima "
    L"de la anterior; la próxima vez, descomprímela en una carpeta nueva y copia a ella tu olm.ini y tu carpeta "
    L"user.";
// The same in the outcome line: "Sobra data\nivel3.dat: …", "Sobran data\nivel3.dat y 2 archivos más: …".
inline constexpr wchar_t kOneLeftoverLineText[] = L"Sobra";
inline constexpr wchar_t kLeftoversLineText[] = L"Sobran";
inline constexpr wchar_t kRemoveLeftoversLineText[] = L"no es de esta versión del juego y puede hacerlo fallar; bórralo.";
inline constexpr wchar_t kRemoveLeftoversPluralLineText[] =
    L"no son de esta versión del juego y pueden hacerlo fallar; bórralos.";
// How many files the box names before it counts the rest.
inline constexpr std::size_t kFilesNamed = 5;
// How much of a list either reader takes: more than any game ships.
inline constexpr std::size_t kLongestFileList = 64 * 1024 * 1024;

struct ListedFile {
    std::wstring path;  // relative to the game's folder, with backslashes
    std::uint64_t size = 0;
    std::string sha256;  // 64 lower-case hexadecimal digits
};

struct FileList {
    std::vector<ListedFile> files;
    // Entries whose path reaches outside the game's folder or names what no file can be (a device,
    // an absolute or drive-relative path, "..", a control character), or whose size no file has:
    // a list someone changed. They are counted, never read.
    std::size_t notGameFiles = 0;
    // The list is longer than kLongestFileList: only its beginning was read.
    bool cut = false;
};

// Whether a listed path (relative, "/" or "\" between its parts) names a file inside the game's
// folder that Windows can hold: relative, parts neither empty, "." nor "..", none ending in a dot
// or a space or naming a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension, any case),
// and no control character or character Windows refuses in a name.
[[nodiscard]] bool IsGameFilePath(std::wstring_view path);

// The list's entries from its bytes: the size comment before each checksum line gives its size;
// a checksum line without one, or a line of any other form, is passed over. Lines end at "\n",
// with one "\r" before it dropped.
[[nodiscard]] FileList ParseFileList(std::string_view bytes);

// The list from the first bytes a reader took of it, at most kLongestFileList + 1: more than
// kLongestFileList say the list goes on, and then only the whole lines within the limit are read.
[[nodiscard]] FileList FileListOfFirstBytes(std::string_view bytes);

// The folder's list, its first kLongestFileList bytes; none when it has none (an installation
// from before the list).
[[nodiscard]] std::optional<FileList> ReadFileList(HostServices& host, const std::wstring& folder);
// The first kLongestFileList + 1 bytes of a list at `path` (more than the limit say it goes on);
// none when it cannot be opened.
[[nodiscard]] std::optional<std::string> ReadFileListBytes(HostServices& host, const std::wstring& path);

// What the list held besides the game's files, in the player's words; empty when nothing.
[[nodiscard]] std::wstring FileListNote(const FileList& list);

struct ListedFileProblem {
    std::wstring path;
    bool missing = false;   // else there, but of another size
    bool leftover = false;  // a file no list names in a folder of the game's: left from another version
};

// By presence and size only: no file is read, so it costs a failed start next to nothing.
[[nodiscard]] std::vector<ListedFileProblem> QuickCheckFiles(HostServices& host, const std::wstring& folder,
                                                             const std::vector<ListedFile>& files);

// The box's words for the problems: the first kFilesNamed files, how many more, and what to do.
[[nodiscard]] std::wstring FileProblemsText(const std::vector<ListedFileProblem>& problems);

struct CheckProgress {
    std::size_t filesDone = 0;
    std::size_t filesTotal = 0;
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
};

struct FullCheck {
    bool cancelled = false;
    bool hashingUnavailable = false;
    std::vector<ListedFileProblem> problems;
};

// What the window says when the check ends: every file well, or the problems and what to do,
// and what the list held besides the game's files.
[[nodiscard]] std::wstring FullCheckText(const FileList& list, const FullCheck& check);
// The same from the list's count of files and its note (FileListNote).
[[nodiscard]] std::wstring FullCheckText(std::size_t filesListed, const std::wstring& note, const FullCheck& check);

// a + b, or the largest number where that would not fit: a list's sizes can add up past 2^64.
[[nodiscard]] constexpr std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) noexcept {
    return a > ~std::uint64_t{0} - b ? ~std::uint64_t{0} : a + b;
}

// How far a check has come in thousandths of its bytes, and the bytes at so many thousandths,
// without overflow for any total a list can give.
[[nodiscard]] std::uint64_t TotalBytesOf(const std::vector<ListedFile>& files);
[[nodiscard]] unsigned CheckPermille(const CheckProgress& progress);
[[nodiscard]] std::uint64_t BytesAtPermille(std::uint64_t total, unsigned permille);

// The one-sentence form of the same, for an outcome line: the first file, how many more, and what to do.
[[nodiscard]] std::wstring FileProblemsLine(const std::vector<ListedFileProblem>& problems);

// The quick check's words from its problems: the box's text or, `asLine`, one sentence for an
// outcome line; then what the list held besides the game's files. Empty when all is well.
[[nodiscard]] std::wstring QuickCheckWords(const std::vector<ListedFileProblem>& problems, const FileList& list,
                                           bool asLine);

// The quick check of a game that could not start, in the box's words: empty when the folder has
// no list or every listed file is there at its size.
[[nodiscard]] std::wstring InstallationCheckText(HostServices& host, const std::wstring& folder);
// The same as one sentence, for a settings window's outcome line.
[[nodiscard]] std::wstring InstallationCheckLine(HostServices& host, const std::wstring& folder);

}  // namespace velmora
