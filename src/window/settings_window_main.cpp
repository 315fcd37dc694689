// The settings window's entry point: one window per player and installation, for the folder the
// program lies in.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// The common controls' declarations build on windows.h.
#include <commctrl.h>

#include "app/command_line_scan.h"
#include "host/win32_host_services.h"
#include "launcher/launcher_mode.h"
#include "window/settings_window_model.h"
#include "window/settings_window_start.h"
#include "window/win32_settings_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    velmora::Win32HostServices host;
    const auto program = host.ModuleFileName();
    if (!program) {
        return 1;
    }
    const std::wstring folder = velmora::ExecutableDirectoryOf(*program);
    // From the crash box: the report alone, without the window, whether or not a window is open.
    const auto arguments = host.CommandLineArguments();
    if (arguments.Arguments().size() == 2 && arguments.Arguments()[1] == velmora::kMakeReportArgument) {
        return velmora::MakeReportOutsideTheWindow(host, folder);
    }
    const std::wstring lockName = velmora::SettingsWindowLockName(host, folder);
    const auto lock = velmora::ClaimSettingsWindow(host, lockName);
    if (!lock) {
        return 0;  // the window that was already open is in front now
    }
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    static_cast<void>(::InitCommonControlsEx(&controls));
    velmora::SettingsWindowModel model(host, folder);
    velmora::RunSettingsWindow(host, model, velmora::SettingsWindowMark(lockName));
    return 0;
}
