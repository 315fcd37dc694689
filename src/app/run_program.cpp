/*
 * Carries one start through to its exit code: it gets the module path, sorts the arguments, then
 * hands the run to launcher or engine mode and returns that mode's code unchanged.
 */
#include "app/run_program.h"

#include "app/command_line_scan.h"
#include "engine/engine_run.h"
#include "host/box_caption.h"
#include "launcher/launcher_mode.h"

namespace velmora {

ExitCode RunProgram(HostServices& host) {
    // Without a parent console the standard streams stay as they are.
    static_cast<void>(host.AttachParentConsole());

    const auto modulePath = host.ModuleFileName();
    if (!modulePath) {
        host.ShowErrorMessage(kNoModulePathText, BoxCaption(host, {}));
        return 1;
    }
    const auto executableDirectory = ExecutableDirectoryOf(*modulePath);

    auto arguments = host.CommandLineArguments();
    const auto count = arguments.Arguments().size();
    auto scan = count < 2 ? CommandLineScan{} : ScanCommandLine(arguments.Arguments());

    // A count of 1 is the program's name alone, which opens the launcher.
    if (DecideLaunchMode(count, scan) == LaunchMode::Launcher) {
        return RunLauncherMode(host, *modulePath, executableDirectory, std::move(arguments));
    }
    // `scan.passThrough` owns copies of its strings, so moving `arguments` away leaves it intact.
    return RunEngineMode(host, *modulePath, executableDirectory, scan.passThrough, std::move(arguments));
}

}  // namespace velmora
