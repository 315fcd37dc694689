#pragma once

#include "host/host_services.h"
#include "window/settings_window_model.h"

namespace velmora {

// Shows the settings window for the model's folder until the player closes it; the widgets only
// show what the model says and pass on what the player does. The window carries the property
// `mark` while it is open, for a later start of either settings window to find it by.
void RunSettingsWindow(HostServices& host, SettingsWindowModel& model, const std::wstring& mark);

// The report made without the window (kMakeReportArgument, from the crash box): written on the
// desktop, its folder shown and a box that says where; 0 when it was written.
[[nodiscard]] int MakeReportOutsideTheWindow(HostServices& host, const std::wstring& folder);

}  // namespace velmora
