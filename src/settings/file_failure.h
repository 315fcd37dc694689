#pragma once

// Why a settings file could not be read or written, in the player's words, from the system's
// error number; and whether a replace is worth trying again. Both settings windows say the same.

#include <cstdint>
#include <string>

namespace velmora {

enum class FileFailureKind {
    Save,           // "No se pudo guardar <file>: <why>."
    WriteInFolder,  // "No se pudo escribir en la carpeta <folder>: <why>."
    Read,           // "No se pudo leer <file>: <why>."
    FolderInPlace,  // a folder where the file should be
    ReadOnlyFile,   // a file the player made read-only
};

// What went wrong, from the system's error number (winerror.h).
[[nodiscard]] std::wstring FileFailureReason(std::uint32_t error);

// The whole sentence of a failure, for the path it names.
[[nodiscard]] std::wstring FileFailureText(FileFailureKind kind, const std::wstring& path, std::uint32_t error);

// How long to wait before replacing a file once more after attempt `attempt` (from 1) failed with
// `error`: access denied and a sharing violation are what Windows answers while an antivirus, an
// indexer or a sync tool holds the file a moment, tried again for about a second; 0 when no other
// attempt is worth making.
[[nodiscard]] std::uint32_t ReplaceRetryPauseMs(std::uint32_t error, int attempt);

}  // namespace velmora
