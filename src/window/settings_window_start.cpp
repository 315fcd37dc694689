/*
 * Settles whether this start shows a window, by trying in turn for a lock named after the folder
 * and for the earlier window to bring forward, until one succeeds or the wait is over.
 */
#include "window/settings_window_start.h"

#include "host/folder_path.h"

namespace velmora {

std::wstring SettingsWindowLockName(HostServices& host, const std::wstring& folder) {
    return FolderLockName(L"Local\\Velmora-settings-", folder, host.IdentityOf(folder));
}

std::optional<UniqueHostHandle> ClaimSettingsWindow(HostServices& host, const std::wstring& programPath,
                                                    const std::wstring& folder) {
    const std::wstring name = SettingsWindowLockName(host, folder);
    // Steps of 50 ms up to 20000 make at most 400 tries.
    for (std::uint32_t waited = 0; waited < kWaitForFirstWindowMs; waited += kWaitStepMs) {
        if (auto lock = host.ClaimNamedLock(name)) {
            return lock;
        }
        if (host.BringProgramWindowToFront(programPath)) {
            return std::nullopt;
        }
        host.Pause(kWaitStepMs);
    }
    // Not nullopt: the caller takes that as a reason to quit, but an empty handle as leave to go
    // on.
    return UniqueHostHandle();
}

}  // namespace velmora
