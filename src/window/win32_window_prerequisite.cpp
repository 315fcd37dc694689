// Velmora's own window: "Instalar ahora", for what the player's Windows lacked at the last start,
// from the game's prerequisites folder. The installer runs with Windows' permission prompt off the
// window's thread, which stays usable while it runs.
#include "window/win32_settings_window_class.h"

#include <memory>

#include "settings_window_ids.h"

namespace velmora::window {
namespace {

struct PrerequisiteInstall {
    HostServices* host;
    HWND window;
    std::wstring folder;
    Prerequisite prerequisite;
};

DWORD WINAPI RunPrerequisiteInstaller(void* parameter) {
    const std::unique_ptr<PrerequisiteInstall> install(static_cast<PrerequisiteInstall*>(parameter));
    const auto run = InstallPrerequisite(*install->host, install->folder, install->prerequisite);
    static_cast<void>(::PostMessageW(install->window, kPrerequisiteEndedMessage, run.code,
                                     static_cast<LPARAM>(run.kind)));
    return 0;
}

}  // namespace

void SettingsWindow::ShowPrerequisiteOffer() {
    const auto& offer = model_.PrerequisiteOffer();
    const bool shown = offer && !gameRunning_ && model_.NoticeText().empty();
    if (shown) {
        SetText(IDC_NOTICE, installingPrerequisite_ ? PrerequisiteInstallingText(*offer) : PrerequisiteNoticeText(*offer));
        ::ShowWindow(Control(IDC_NOTICE), SW_SHOW);
    } else if (model_.NoticeText().empty()) {
        ::ShowWindow(Control(IDC_NOTICE), SW_HIDE);
    }
    ::ShowWindow(Control(IDC_INSTALL_NOW), shown ? SW_SHOW : SW_HIDE);
    ::EnableWindow(Control(IDC_INSTALL_NOW), installingPrerequisite_ ? FALSE : TRUE);
}

void SettingsWindow::InstallOfferedPrerequisite() {
    const auto& offer = model_.PrerequisiteOffer();
    if (!offer || installingPrerequisite_) {
        return;
    }
    auto* install = new PrerequisiteInstall{&host_, dialog_, model_.Folder(), *offer};
    const HANDLE thread = ::CreateThread(nullptr, 0, &RunPrerequisiteInstaller, install, 0, nullptr);
    if (thread == nullptr) {
        delete install;
        PrerequisiteEnded({});
        return;
    }
    ::CloseHandle(thread);
    installingPrerequisite_ = true;
    ShowPrerequisiteOffer();
}

void SettingsWindow::PrerequisiteEnded(const PermittedRun& run) {
    installingPrerequisite_ = false;
    SetOutcome(model_.PrerequisiteEnded(run));
    ShowPrerequisiteOffer();
}

}  // namespace velmora::window
