#include "launcher/launcher_mode.h"

#include <array>

#include "engine/engine_environment.h"
#include "engine/engine_run.h"
#include "host/ascii_case.h"
#include "host/box_caption.h"
#include "host/folder_path.h"
#include "launcher/app_execution_link.h"

namespace velmora {
namespace {

// The launcher's script that runs without a console window, the one every start looks for first.
constexpr wchar_t kWindowlessScriptName[] = L"olm_launcher.pyw";

// One way of starting the launcher: the Python program searched for by its bare name,
// what goes between it and the quoted script, the script and the creation flags.
struct ScriptStart {
    const wchar_t* runtime;
    const wchar_t* options;
    const std::wstring* script;
    std::uint32_t creationFlags;
};

// A clean Windows answers "python" with the App Installer's stub, which only offers the
// Store: started with a script and no window it shows nothing and exits with 9009, so the
// player would see no launcher and no box either.
bool IsStoreRedirector(HostServices& host, const wchar_t* runtime) {
    const auto program = host.FindProgram(runtime);
    // An ordinary file is never an alias: only a WindowsApps folder costs a look at the link.
    if (!program || !LiesInWindowsAppsFolder(*program)) {
        return false;
    }
    const auto reparsePoint = host.ReadReparsePoint(*program);
    const auto data = reparsePoint ? AppExecutionLinkDataOf(*reparsePoint) : std::nullopt;
    const auto link = data ? ParseAppExecutionLink(*data) : std::nullopt;
    return link && IsPythonStoreRedirector(*link);
}

bool StartScript(HostServices& host, const std::wstring& startFolder, const ScriptStart& how) {
    if (IsStoreRedirector(host, how.runtime)) {
        return false;
    }
    ProcessStartRequest request;
    request.commandLine = std::wstring(how.runtime) + L" " + how.options + L"\"" + *how.script + L"\"";
    request.creationFlags = how.creationFlags;
    request.currentDirectory = startFolder;
    // The launcher lives on by itself: its handles close as the result goes out of scope.
    return host.StartProcess(request).started;
}

}  // namespace

bool TryLaunchGui(HostServices& host, const std::wstring& executableDirectory) {
    const std::wstring windowlessScript = JoinPath(executableDirectory, kWindowlessScriptName);
    const std::wstring consoleScript = JoinPath(executableDirectory, L"olm_launcher.py");
    const std::wstring settingsScript = JoinPath(executableDirectory, L"olm_settings.py");
    for (const auto* path : std::array{&windowlessScript, &consoleScript, &settingsScript}) {
        if (!host.PathExists(*path)) {
            return false;
        }
    }
    // pythonw and python are found by the system's search for a bare name, which looks in the
    // program's folder, then in this process's current folder: the caller's, wherever that was
    // (Downloads, a console opened anywhere). Ours instead, so nothing from there is run.
    const auto startFolder = FolderToStandIn(executableDirectory);
    if (!host.SetCurrentFolder(startFolder)) {
        return false;
    }
    // Last, the Python launcher for Windows (pyw.exe in the Windows folder), which python.org's
    // installer puts there even when it leaves Python itself out of PATH, as it does by default.
    const std::array starts{ScriptStart{L"pythonw", L"", &windowlessScript, 0},
                            ScriptStart{L"python", L"", &consoleScript, kCreateNoWindow},
                            ScriptStart{L"pyw", L"-3 ", &windowlessScript, 0}};
    for (const auto& how : starts) {
        if (StartScript(host, startFolder, how)) {
            return true;
        }
    }
    return false;
}

ProcessStartResult StartSettingsWindow(HostServices& host, const std::wstring& executableDirectory,
                                       std::wstring_view arguments) {
    ProcessStartRequest request;
    request.commandLine = L"\"" + JoinPath(executableDirectory, kSettingsWindowProgram) + L"\"";
    if (!arguments.empty()) {
        request.commandLine.append(L" ").append(arguments);
    }
    request.currentDirectory = FolderToStandIn(executableDirectory);
    return host.StartProcess(request);
}

bool TryStartSettingsWindow(HostServices& host, const std::wstring& executableDirectory) {
    return host.PathExists(JoinPath(executableDirectory, kSettingsWindowProgram)) &&
           StartSettingsWindow(host, executableDirectory).started;
}

std::wstring LauncherFailureQuestion() {
    return std::wstring(kLauncherFailureText) +
           L"\n\nPara tener la ventana de ajustes, instala Python 3 desde python.org y después escribe en una "
           L"consola: py -m pip install PySide6\n\n¿Quieres jugar ahora con los ajustes guardados?";
}

bool StartedFromInsideAZip(HostServices& host, const std::wstring& executableDirectory) {
    if (host.PathExists(JoinPath(executableDirectory, kWindowlessScriptName)) ||
        host.PathExists(JoinPath(executableDirectory, kSettingsWindowProgram)) ||
        LocateEngine(host, executableDirectory, {})) {
        return false;
    }
    for (const wchar_t* variable : {L"TEMP", L"TMP"}) {
        std::wstring temporary = host.ReadEnvironmentVariable(variable);
        while (!temporary.empty() && (temporary.back() == L'\\' || temporary.back() == L'/')) {
            temporary.pop_back();
        }
        const std::wstring_view folder = executableDirectory;
        if (!temporary.empty() && folder.size() > temporary.size() &&
            (folder[temporary.size()] == L'\\' || folder[temporary.size()] == L'/') &&
            EqualsIgnoringAsciiCase(folder.substr(0, temporary.size()), temporary)) {
            return true;
        }
    }
    return false;
}

std::wstring UnpackTheZipFirstText(std::wstring_view gameName) {
    return L"Parece que has abierto " + std::wstring(gameName) +
           L" desde dentro de su ZIP, sin descomprimirlo, y así le faltan sus archivos. Descomprime antes todo el "
           L"ZIP en una carpeta (con el botón derecho sobre el ZIP, «Extraer todo…») y abre Velmora.exe desde esa "
           L"carpeta.";
}

ExitCode RunLauncherMode(HostServices& host, const std::wstring& programPath, const std::wstring& executableDirectory,
                         ArgumentVector arguments) {
    // The Python window first; where no Python can run it, the program's own window.
    if (TryLaunchGui(host, executableDirectory) || TryStartSettingsWindow(host, executableDirectory)) {
        arguments.Release();
        return 0;
    }
    // Double-clicked inside a ZIP: neither a window nor the game can start before it is unpacked.
    if (StartedFromInsideAZip(host, executableDirectory)) {
        host.ShowErrorMessage(std::wstring(kLauncherFailureText) + L"\n\n" + UnpackTheZipFirstText(host.ProductName()),
                              BoxCaption(host, kLauncherArea));
        arguments.Release();
        return 1;
    }
    // Without either window the settings are out of reach, but the game is not: the box is no dead end.
    const auto answer = host.AskErrorQuestion(LauncherFailureQuestion(), BoxCaption(host, kLauncherArea));
    arguments.Release();
    if (answer != BoxAnswer::Yes) {
        return 1;
    }
    // Exactly what "--play" does.
    return RunEngineMode(host, programPath, executableDirectory, {}, ArgumentVector{});
}

}  // namespace velmora
