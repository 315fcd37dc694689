/*
 * Gives a folder's settings window its lock, or brings the holder's window to the front, found by
 * a mark cut from the lock's name.
 */
#include "window/settings_window_start.h"

#include "host/folder_path.h"

namespace velmora {

std::wstring SettingsWindowLockName(HostServices& host, const std::wstring& folder) {
    return LockNameOfFolder(host, kSessionSettingsWindowLockPrefix, folder);
}

std::wstring SettingsWindowMark(const std::wstring& lockName) {
    const std::wstring_view kNamespace = kSessionNamespace;
    return lockName.rfind(kNamespace, 0) == 0 ? lockName.substr(kNamespace.size()) : lockName;
}

std::optional<UniqueHostHandle> ClaimSettingsWindow(HostServices& host, const std::wstring& lockName) {
    const std::wstring mark = SettingsWindowMark(lockName);
    // At most 20000 / 50 = 400 rounds, each trying the lock first, since its holder may end while
    // this start waits.
    for (std::uint32_t waited = 0; waited < kWaitForFirstWindowMs; waited += kWaitStepMs) {
        if (auto lock = host.ClaimNamedLock(lockName)) {
            return lock;
        }
        if (host.BringMarkedWindowToFront(mark)) {
            return std::nullopt;
        }
        host.Pause(kWaitStepMs);
    }
    return UniqueHostHandle();
}

}  // namespace velmora
