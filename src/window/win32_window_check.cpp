// Velmora's own window: "Comprobar archivos", which never holds the window.
#include "window/win32_settings_window_class.h"

#include "engine/full_check.h"
#include "settings_window_ids.h"
#include "window/window_words.h"

namespace velmora::window {

void SettingsWindow::StartCheck() {
    auto files = ReadFileList(host_, model_.Folder());
    if (!files) {
        ShowCheckResult(kNoFileListText);
        return;
    }
    HeldCheck check(new FileCheck);
    check->host = &host_;
    check->window = dialog_;
    check->number = ++checksStarted_;
    check->folder = model_.Folder();
    check->list = std::move(*files);
    check->progress.filesTotal = check->list.files.size();
    check->progress.bytesTotal = TotalBytesOf(check->list.files);
    HANDLE thread = ::CreateThread(nullptr, 0, &RunFileCheck, check.get(), 0, nullptr);
    if (thread == nullptr) {
        check->holders = 1;  // the thread never held it
        return;
    }
    checkThread_ = UniqueHostHandle(host_, thread);
    check_ = std::move(check);
    checkStarted_ = host_.LocalNow();
    // The last check's words go: while this one runs, only its progress shows.
    ShowCheckResult(L"");
    SetText(IDC_CHECK_FILES, WithAccessKey(words::kStopCheckText, L'D'));
    ::SendMessageW(Control(IDC_CHECK_PROGRESS), PBM_SETPOS, 0, 0);
    ::ShowWindow(Control(IDC_CHECK_PROGRESS), SW_SHOW);
    SetStatus(CheckProgressText(check_->progress));
}

void SettingsWindow::CheckAdvanced(std::size_t filesDone, unsigned permille) {
    if (!check_) {
        return;
    }
    check_->progress.filesDone = filesDone;
    check_->progress.bytesDone = BytesAtPermille(check_->progress.bytesTotal, permille);
    ::SendMessageW(Control(IDC_CHECK_PROGRESS), PBM_SETPOS, permille, 0);
    SetStatus(CheckProgressText(check_->progress));
}

void SettingsWindow::CheckEnded(unsigned number) {
    if (!check_ || check_->number != number) {
        return;  // a check let go: it speaks for nothing shown
    }
    // The thread has posted its last message and touches nothing more of the window's.
    const auto check = std::move(check_);
    CheckFinished();
    lastFullCheck_ = FullCheckText(check->list, check->result);
    lastFullCheckTime_ = checkStarted_;
    ShowCheckResult(*lastFullCheck_);
}

void SettingsWindow::CheckFinished() {
    checkThread_.Reset();
    ::ShowWindow(Control(IDC_CHECK_PROGRESS), SW_HIDE);
    SetText(IDC_CHECK_FILES, WithAccessKey(words::kCheckFilesText, L'b'));
    SetStatus(model_.HasChanges() ? std::wstring(words::kUnsavedText) : std::wstring());
}

void SettingsWindow::ShowCheckResult(const std::wstring& text) {
    ShowInLogPlace(words::kCheckTitleText, WrappedLines(text, kCheckResultColumns));
}

void SettingsWindow::StopCheck() {
    if (check_) {
        check_->cancelled = true;
        static_cast<void>(::CancelSynchronousIo(checkThread_.Get()));
        check_.reset();
        CheckFinished();
    }
}

}  // namespace velmora::window
