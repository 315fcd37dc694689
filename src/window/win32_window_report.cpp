// Velmora's own window: "Crear informe", and the log's place where it says what it did.
#include "window/win32_settings_window_class.h"

#include "host/decimal_text.h"
#include "settings_window_ids.h"
#include "velmora_version.h"
#include "window/support_report.h"
#include "window/window_words.h"

namespace velmora::window {

void SettingsWindow::CreateReport() {
    ReportFacts facts{host_.ProductName(), L"" VELMORA_VERSION_TEXT, L"" VELMORA_GAME_ID, std::nullopt, {}, {}};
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
    const std::wstring sendTo = SendReportToText().empty() ? std::wstring() : SendReportToText() + L".\n";
    ShowInLogPlace(words::kReportTitleText, std::wstring(words::kReportSavedText) + L"\n" + *written.path + L"\n\n" +
                                                sendTo + words::kReportAttachText);
    static_cast<void>(host_.ShowInFolder(*written.path));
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
