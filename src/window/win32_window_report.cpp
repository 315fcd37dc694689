// Velmora's own window: "Crear informe", and the log's place where it says what it did.
#include "window/win32_settings_window_class.h"

#include <algorithm>

#include "engine/run_record.h"
#include "host/box_caption.h"
#include "host/decimal_text.h"
#include "host/folder_path.h"
#include "settings_window_ids.h"
#include "velmora_version.h"
#include "window/support_report.h"
#include "window/window_words.h"

namespace velmora::window {
namespace {

// Between the last setting's row and the log's title, in dialog units (settings_window.rc).
constexpr LONG kSupportBandTop = 102;
constexpr LONG kSupportBandBottom = 126;

}  // namespace

// The dump of the record's last run, where it crashed and its dump is still there.
std::optional<std::wstring> LastRunDump(HostServices& host, const std::wstring& folder) {
    const auto runs = ReadGameRunRecord(host, folder);
    if (runs.empty() || runs.back().dump.empty()) {
        return std::nullopt;
    }
    auto path = JoinPath(folder, DumpPathInGame(runs.back().dump));
    return host.PathExists(path) ? std::optional<std::wstring>(std::move(path)) : std::nullopt;
}

ReportFacts ThisGamesReportFacts(HostServices& host) {
    ReportFacts facts{host.ProductName(), L"" VELMORA_VERSION_TEXT, L"" VELMORA_GAME_ID, std::nullopt, {}, {}, {}, {}};
    facts.launcherBuild = L"" VELMORA_LAUNCHER_BUILD;
    facts.reportFiles = L"" VELMORA_REPORT_FILES;
    return facts;
}

void SettingsWindow::CreateReport() {
    auto facts = ThisGamesReportFacts(host_);
    facts.lastFullCheck = lastFullCheck_;
    facts.lastFullCheckTime = lastFullCheckTime_;
    if (lastGameEnded_) {
        facts.lastOutcome = outcome_.empty() ? std::wstring(words::kEndedWellText) : outcome_;
    }
    const auto written = WriteSupportReport(host_, model_.Folder(), facts);
    if (!written.path) {
        ShowInLogPlace(words::kReportTitleText, std::wstring(words::kReportFailedText) + L"\n" +
                                                    words::kSystemDetailText + L" " + DecimalText(written.error));
        return;
    }
    ShowInLogPlace(words::kReportTitleText, ReportSavedText(*written.path, L"" VELMORA_SUPPORT_URL,
                                                            LastRunDump(host_, model_.Folder())));
    static_cast<void>(host_.ShowInFolder(*written.path));
}

void SettingsWindow::ShowSupportLine() {
    const HWND line = Control(IDC_SUPPORT);
    const std::wstring text = SendReportToText();
    ::SetWindowTextW(line, text.c_str());
    if (text.empty()) {
        ::ShowWindow(line, SW_HIDE);
        return;
    }
    // The band it may take, in the dialog's units (which follow the screen's scale): from below
    // the last setting to above the log's title, centred on the report's button. An address
    // longer than the width wraps, and a word longer than a line is broken where it reaches
    // the edge, as the static control draws it.
    RECT band{0, kSupportBandTop, 0, kSupportBandBottom};
    ::MapDialogRect(dialog_, &band);
    RECT place{};
    ::GetWindowRect(line, &place);
    ::MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&place), 2);
    RECT button{};
    ::GetWindowRect(Control(IDC_CREATE_REPORT), &button);
    ::MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&button), 2);
    RECT needed{0, 0, place.right - place.left, 0};
    if (const HDC context = ::GetDC(line); context != nullptr) {
        const HGDIOBJ font = ::SelectObject(context, reinterpret_cast<HGDIOBJ>(::SendMessageW(line, WM_GETFONT, 0, 0)));
        ::DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed,
                    DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        ::SelectObject(context, font);
        ::ReleaseDC(line, context);
    }
    const LONG height = std::min<LONG>(std::max<LONG>(needed.bottom, place.bottom - place.top), band.bottom - band.top);
    const LONG top = std::clamp<LONG>((button.top + button.bottom - height) / 2, band.top, band.bottom - height);
    ::MoveWindow(line, place.left, top, place.right - place.left, height, FALSE);
    ::ShowWindow(line, SW_SHOW);
}

void SettingsWindow::ShowInLogPlace(const wchar_t* title, const std::wstring& text) {
    showingCheck_ = true;
    SetText(IDC_LOG_TITLE, WithAccessKey(std::wstring(title) + L":", L'e'));
    SetText(IDC_PREVIOUS_LOG, WithAccessKey(words::kShowLastText, L'V'));
    ::EnableWindow(Control(IDC_PREVIOUS_LOG), TRUE);
    ::SetWindowTextW(Control(IDC_LOG), WithWindowsLineEnds(text).c_str());
    ::ShowWindow(Control(IDC_OUTCOME), SW_HIDE);
}

}  // namespace velmora::window

namespace velmora {

int MakeReportOutsideTheWindow(HostServices& host, const std::wstring& folder) {
    const auto caption = BoxCaption(host, words::kReportTitleText);
    const auto written = WriteSupportReport(host, folder, window::ThisGamesReportFacts(host));
    if (!written.path) {
        host.ShowErrorMessage(std::wstring(words::kReportFailedText) + L"\n\n" +
                                  words::kSystemDetailText + L" " + DecimalText(written.error),
                              caption);
        return 1;
    }
    // The folder first, with the file selected, and the box in front of it.
    static_cast<void>(host.ShowInFolder(*written.path));
    host.ShowInformationMessage(
        ReportSavedText(*written.path, L"" VELMORA_SUPPORT_URL, window::LastRunDump(host, folder)), caption);
    return 0;
}

}  // namespace velmora
