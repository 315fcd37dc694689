#pragma once

// Why Windows could not start the engine, when a DLL is why: the engine's imports (at its start
// and delay-loaded) and those of the DLLs it finds outside Windows' own folder, each resolved as
// Windows' loader resolves it for the engine. Files are read as data only, never loaded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_services.h"

namespace velmora {

enum class DllLackKind {
    NotFound,         // no file of the name anywhere the loader looks
    WrongKind,        // found, but not a DLL for the engine's machine (32-bit, another processor)
    MissingFunction,  // found, without a function that is asked of it
};

struct DllLack {
    DllLackKind kind = DllLackKind::NotFound;
    std::wstring dll;       // as the importer names it ("VCRUNTIME140.dll")
    std::wstring importer;  // who asks for it: the engine's or a DLL's file name ("motor.dll")
    std::wstring foundAt;   // the file the loader takes, for WrongKind and MissingFunction
    std::string function;   // for MissingFunction
    bool delayLoaded = false;
    bool ofTheGame = false;  // `foundAt` lies in the game's folder
    std::uint16_t foundMachine = 0;  // for WrongKind: the file's machine, 0 for a file that is no DLL
};

// Where the loader looks, in its order, for the DLLs of an engine started with `dllDirectory` as
// its DLL directory: the engine's own folder, that directory, Windows' system folder, Windows'
// folder, then `path`'s folders (the PATH the engine got).
struct DllSearch {
    std::wstring enginePath;
    std::wstring gameFolder;
    std::wstring dllDirectory;
    std::wstring path;
};

// What the walk asks of the system: whether a file is there, its bytes, and Windows' folders.
class DllFiles {
public:
    virtual ~DllFiles() = default;
    [[nodiscard]] virtual bool IsFile(const std::wstring& path) = 0;
    // Up to `count` bytes at `offset` (fewer at the end, none past it); nothing when unreadable.
    [[nodiscard]] virtual std::optional<std::string> ReadRange(const std::wstring& path, std::uint64_t offset,
                                                               std::size_t count) = 0;
    // Windows' system folder for programs of `machine` (System32, SysWOW64), and its own folder.
    [[nodiscard]] virtual std::optional<std::wstring> SystemFolderFor(std::uint16_t machine) = 0;
    [[nodiscard]] virtual std::optional<std::wstring> WindowsFolder() = 0;
};

struct EngineLacks {
    std::uint16_t machine = 0;  // the engine's (kMachineAmd64 …); 0 when it could not be read
    std::vector<DllLack> lacks;
};

// What the engine lacks, the engine's own first, then each DLL's that it leads to, each DLL once.
// Nothing when every DLL is there, or when the engine cannot be read.
[[nodiscard]] EngineLacks FindWhatTheEngineLacks(DllFiles& files, const DllSearch& search);
// The same through the host's files.
[[nodiscard]] EngineLacks FindWhatTheEngineLacks(HostServices& host, const DllSearch& search);

// The exit codes of a start Windows' loader ended for a DLL: not found (0xC0000135), of the wrong
// kind (0xC000007B), a function missing (0xC0000139), one failing to start (0xC0000142), and a
// delay-loaded DLL or function missing (0xC06D007E, 0xC06D007F).
[[nodiscard]] bool IsDllStartFailure(ExitCode code) noexcept;

}  // namespace velmora
