#pragma once

#include <optional>
#include <string>

#include "host/host_services.h"

namespace velmora {

// How long a later start waits for a first one that has not shown its window yet: a cold start on
// a slow machine paints late. Past it, a first stuck before its window still leaves the player one.
inline constexpr std::uint32_t kWaitForFirstWindowMs = 20000;
inline constexpr std::uint32_t kWaitStepMs = 50;

// The name of the lock one installation's settings window holds, per player (session): this
// program and the Python window take the same one, so that only one of them is open per folder.
[[nodiscard]] std::wstring SettingsWindowLockName(HostServices& host, const std::wstring& folder);
// The property the open settings window of that lock carries on its own window, whichever of the
// two it is, for a later start to find it by: the lock's name without its namespace.
[[nodiscard]] std::wstring SettingsWindowMark(const std::wstring& lockName);

// One settings window per player and installation. The first start gets the lock `lockName` to
// hold while its window lives; a later one brings the first's window to the front (handing it
// the foreground) and gets none. A later one that finds no window yet waits for it; when the
// first ends meanwhile, the lock is this start's. Past the wait, a null lock: show a window anyway.
[[nodiscard]] std::optional<UniqueHostHandle> ClaimSettingsWindow(HostServices& host, const std::wstring& lockName);

}  // namespace velmora
