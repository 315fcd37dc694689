#include "window/win32_settings_window.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// The common controls' declarations build on windows.h.
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/installation_check.h"
#include "host/box_caption.h"
#include "host/decimal_text.h"
#include "host/win32_host_internal.h"
#include "settings_window_ids.h"
#include "velmora_version.h"
#include "window/support_report.h"
#include "window/win32_window_parts.h"
#include "window/window_words.h"

namespace velmora {
namespace {

using namespace window;  // the window's own parts, each in a file of its concern

// Each setting's access key, in the order of the lists: a letter of its label.
constexpr std::array<wchar_t, 5> kSettingAccessKeys{L'L', L'F', L'N', L'c', L'S'};

class SettingsWindow {
public:
    SettingsWindow(HostServices& host, SettingsWindowModel& model, std::wstring mark)
        : host_(host), model_(model), mark_(std::move(mark)) {}

    void Run() {
        static_cast<void>(::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SETTINGS_WINDOW), nullptr,
                                            &SettingsWindow::DialogProcedure, reinterpret_cast<LPARAM>(this)));
    }

private:
    static INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            auto* window = reinterpret_cast<SettingsWindow*>(lParam);
            window->dialog_ = dialog;
            window->Initialize();
            return TRUE;
        }
        auto* window = reinterpret_cast<SettingsWindow*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        return window != nullptr ? window->Handle(message, wParam, lParam) : FALSE;
    }

    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_COMMAND:
                Command(LOWORD(wParam), HIWORD(wParam));
                return TRUE;
            case kGameEndedMessage:
                GameEnded(static_cast<ExitCode>(wParam), lParam != 0);
                return TRUE;
            case kCheckProgressMessage:
                CheckAdvanced(static_cast<std::size_t>(wParam), static_cast<unsigned>(lParam));
                return TRUE;
            case kCheckEndedMessage:
                CheckEnded(static_cast<unsigned>(wParam));
                return TRUE;
            case WM_DESTROY:
                static_cast<void>(::RemovePropW(dialog_, mark_.c_str()));
                return FALSE;
            case WM_TIMER:
                if (wParam == kRunningGameTimer && !gameRunning_) {
                    static_cast<void>(WatchRunningGame());
                }
                return TRUE;
            default:
                return FALSE;
        }
    }

    HWND Control(int id) const { return ::GetDlgItem(dialog_, id); }
    void SetText(int id, const std::wstring& text) const { ::SetDlgItemTextW(dialog_, id, text.c_str()); }

    void Initialize() {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        const auto bigIcon = ::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                          ::GetSystemMetrics(SM_CYICON), 0);
        const auto smallIcon = ::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                            ::GetSystemMetrics(SM_CYSMICON), 0);
        ::SendMessageW(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
        ::SendMessageW(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
        ::SetWindowTextW(dialog_, host_.ProductName().c_str());
        // What a later start of either settings window knows this one by.
        static_cast<void>(::SetPropW(dialog_, mark_.c_str(), reinterpret_cast<HANDLE>(1)));
        // The words come from the shared table, the access keys from here.
        SetText(IDC_SETTINGS_GROUP, words::kSettingsGroupText);
        DrawInSystemColours(Control(IDC_SETTINGS_GROUP));
        const auto& lists = model_.Lists();
        for (std::size_t i = 0; i < lists.size() && i < kSettingAccessKeys.size(); ++i) {
            SetText(IDC_SETTING_LABEL + static_cast<int>(i),
                    WithAccessKey(std::wstring(lists[i].setting->label) + L":", kSettingAccessKeys[i]));
        }
        SetText(IDC_SAVE, WithAccessKey(words::kSaveText, L'G'));
        SetText(IDOK, WithAccessKey(words::kPlayText, L'J'));
        SetText(IDC_OPEN_LOG, WithAccessKey(words::kOpenLogText, L'A'));
        SetText(IDC_OPEN_FOLDER, WithAccessKey(words::kOpenFolderText, L'r'));
        SetText(IDC_CONVERT, WithAccessKey(words::kConvertText, L'o'));
        SetText(IDC_CHECK_FILES, WithAccessKey(words::kCheckFilesText, L'b'));
        ::SendMessageW(Control(IDC_CHECK_PROGRESS), PBM_SETRANGE32, 0, 1000);
        SetText(IDC_CREATE_REPORT, WithAccessKey(words::kCreateReportText, L'i'));
        // Where the game's players get help, beside the report they would send there.
        SetText(IDC_SUPPORT, SendReportToText());
        ::ShowWindow(Control(IDC_SUPPORT), SendReportToText().empty() ? SW_HIDE : SW_SHOW);
        AddTips();
        // A long log is shown whole, not cut at the edit control's usual limit.
        ::SendMessageW(Control(IDC_LOG), EM_SETLIMITTEXT, 0, 0);
        ShowLists();
        ShowNotice();
        ShowLog();
        SetOutcome({});
        // A game that already runs is said from the first paint on, and so is one started later.
        static_cast<void>(WatchRunningGame());
        static_cast<void>(::SetTimer(dialog_, kRunningGameTimer, kRunningGameCheckMs, nullptr));
    }

    // Each list's tip says what its setting changes, as the Python window's does; "Jugar"'s, that
    // it saves first and that Enter does it too.
    void AddTips() {
        tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog_, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
        if (tips_ == nullptr) {
            return;
        }
        // As wide as the window's lists and labels together, in the dialog's own units.
        RECT width{0, 0, 300, 0};
        ::MapDialogRect(dialog_, &width);
        ::SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, width.right);
        const auto& lists = model_.Lists();
        for (std::size_t i = 0; i < lists.size(); ++i) {
            AddTip(IDC_SETTING_LIST + static_cast<int>(i), SettingTip(*lists[i].setting));
        }
        AddTip(IDOK, words::kPlayTipText);
    }

    void AddTip(int id, const std::wstring& text) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = dialog_;
        tool.uId = reinterpret_cast<UINT_PTR>(Control(id));
        tool.lpszText = const_cast<wchar_t*>(text.c_str());  // copied by the tip control
        ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    void ShowLists() {
        const auto& lists = model_.Lists();
        for (std::size_t i = 0; i < lists.size(); ++i) {
            const HWND box = Control(IDC_SETTING_LIST + static_cast<int>(i));
            ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
            for (const auto& item : lists[i].items) {
                ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
            }
            ::SendMessageW(box, CB_SETCURSEL, lists[i].chosen, 0);
        }
    }

    void ShowNotice() {
        const std::wstring notice = model_.NoticeText();
        SetText(IDC_NOTICE, notice);
        // Hidden, never moved: the places stay the same with or without a notice.
        ::ShowWindow(Control(IDC_NOTICE), notice.empty() ? SW_HIDE : SW_SHOW);
        ::ShowWindow(Control(IDC_CONVERT), model_.CanConvert() ? SW_SHOW : SW_HIDE);
    }

    void ShowLog() {
        showingCheck_ = false;
        const auto view = model_.Log(showingPrevious_);
        showingPrevious_ = view.previous;
        logPath_ = view.path;
        SetText(IDC_LOG_TITLE, WithAccessKey(view.title, L'e'));
        SetText(IDC_PREVIOUS_LOG, WithAccessKey(view.previous ? words::kShowLastText : words::kShowPreviousText, L'V'));
        ::EnableWindow(Control(IDC_PREVIOUS_LOG), view.hasPrevious ? TRUE : FALSE);
        ::EnableWindow(Control(IDC_OPEN_LOG), view.fileExists ? TRUE : FALSE);
        const HWND log = Control(IDC_LOG);
        ::SetWindowTextW(log, WithWindowsLineEnds(view.text).c_str());
        // The error a player looks for is at the end: the last lines fill the view.
        const auto length = ::GetWindowTextLengthW(log);
        ::SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(length), length);
        ::SendMessageW(log, EM_SCROLLCARET, 0, 0);
        ShowOutcome();
    }

    void SetStatus(const std::wstring& text) {
        status_ = text;
        SetText(IDC_STATUS, text);
    }

    void SetOutcome(const std::wstring& text) {
        outcome_ = text;
        SetText(IDC_OUTCOME, text);
        ShowOutcome();
    }

    // How the last game ended belongs with the last run's log, not with the previous one.
    void ShowOutcome() const {
        ::ShowWindow(Control(IDC_OUTCOME), !outcome_.empty() && !showingPrevious_ ? SW_SHOW : SW_HIDE);
    }

    void Command(int id, int code) {
        if (id >= IDC_SETTING_LIST && id < IDC_SETTING_LIST + 5) {
            if (code == CBN_SELCHANGE) {
                Chose(static_cast<std::size_t>(id - IDC_SETTING_LIST));
            }
            return;
        }
        switch (id) {
            case IDOK:
                Play();
                break;
            case IDCANCEL:  // Esc and the close button alike
                Close();
                break;
            case IDC_SAVE:
                static_cast<void>(Save(false));
                break;
            case IDC_CONVERT:
                static_cast<void>(Convert());
                break;
            case IDC_PREVIOUS_LOG:
                // From the check's result, back to the last run's log.
                showingPrevious_ = showingCheck_ ? false : !showingPrevious_;
                ShowLog();
                break;
            case IDC_CREATE_REPORT:
                CreateReport();
                break;
            case IDC_CHECK_FILES:
                if (check_) {
                    StopCheck();
                    ShowCheckResult(words::kCheckStoppedText);
                } else {
                    StartCheck();
                }
                break;
            case IDC_OPEN_LOG:
                // A fresh system may have no program for ".log": Notepad is always there.
                if (!host_.OpenWithSystem(logPath_)) {
                    static_cast<void>(host_.OpenInNotepad(logPath_));
                }
                break;
            case IDC_OPEN_FOLDER:
                static_cast<void>(host_.OpenWithSystem(model_.Folder()));
                break;
            default:
                break;
        }
    }

    void Chose(std::size_t list) {
        const auto item = ::SendMessageW(Control(IDC_SETTING_LIST + static_cast<int>(list)), CB_GETCURSEL, 0, 0);
        if (item < 0) {
            return;
        }
        model_.Choose(list, static_cast<std::size_t>(item));
        if (model_.HasChanges()) {
            SetStatus(words::kUnsavedText);
        } else if (status_ == words::kUnsavedText) {
            SetStatus({});
        }
    }

    // Writes the changes. From "Jugar", a failed save asks whether to play with the file as it
    // is; true then means "go on".
    bool Save(bool toPlay) {
        if (auto failure = model_.Save()) {
            if (toPlay) {
                return Ask(*failure, words::kPlayAnywayText);
            }
            Tell(*failure);
            return false;
        }
        ShowLists();  // what the file holds now, another program's changes too
        ShowNotice();
        SetStatus(words::kSavedText);
        return true;
    }

    bool Convert() {
        if (auto failure = model_.Convert()) {
            Tell(*failure);
            return false;
        }
        ShowLists();
        ShowNotice();
        SetStatus(model_.HasChanges() ? words::kUnsavedText : words::kConvertedText);
        return true;
    }

    // Before playing with a file the game cannot read fully: convert it, play with what the
    // game will take, or stay. True to go on.
    bool SettleUnreadableFile() {
        if (model_.Problem() == FileProblem::None) {
            return true;
        }
        const auto choices = model_.PlayChoices();
        const int answer = Choose(words::kUnreadableFileText, model_.PlayQuestionText(), choices, 0);
        if (answer == 0) {
            return Convert();
        }
        return answer == 1;
    }

    // This folder's game, found running whoever started it, is waited for as one "Jugar" started:
    // the window says so, "Jugar" is off, and its end is told. True when one runs.
    bool WatchRunningGame() {
        auto running = model_.RunningGame();
        return running && Watch(std::move(running));
    }

    void Play() {
        // The timer may not have seen yet a game that has just been started elsewhere.
        if (gameRunning_ || WatchRunningGame() || !SettleUnreadableFile()) {
            return;
        }
        if (model_.Problem() != FileProblem::Utf16 && !Save(true)) {
            return;
        }
        auto start = model_.StartGame();
        if (start.failure) {
            Tell(*start.failure);
            return;
        }
        static_cast<void>(Watch(std::move(start.process.process)));
    }

    // Waits for the game's process off the window's thread, with "Jugar" off meanwhile. False
    // when no thread could wait for it.
    bool Watch(UniqueHostHandle process) {
        const bool watchedAlready = gameRunning_;  // the same game, now under the process that runs it
        gameProcess_ = std::move(process);
        auto* wait = new GameWait{&host_, dialog_, gameProcess_.Get()};
        const HANDLE thread = ::CreateThread(nullptr, 0, &WaitForGame, wait, 0, nullptr);
        if (thread == nullptr) {
            delete wait;
            gameProcess_.Reset();
            return false;
        }
        ::CloseHandle(thread);
        gameRunning_ = true;
        if (watchedAlready) {
            return true;
        }
        // "Jugar" goes off while the game runs and would take the keyboard focus with it: the
        // focus waits on the first list and comes back when the game ends.
        focusBeforeGame_ = ::GetFocus();
        if (focusBeforeGame_ == Control(IDOK)) {
            FocusOn(Control(IDC_SETTING_LIST));
        }
        focusDuringGame_ = ::GetFocus();
        ::EnableWindow(Control(IDOK), FALSE);
        SetOutcome({});
        SetStatus(words::kRunningText);
        return true;
    }

    void GameEnded(ExitCode code, bool known) {
        gameProcess_.Reset();
        // A start of this window's that found the game running ends at once, and another start
        // may have come just as this game ended: while a game runs, that one is waited for.
        if (WatchRunningGame()) {
            return;
        }
        gameRunning_ = false;
        lastGameEnded_ = true;
        ::EnableWindow(Control(IDOK), TRUE);
        // Back where it was, unless the player has moved it meanwhile.
        const HWND focus = ::GetFocus();
        if (focusBeforeGame_ != nullptr && (focus == nullptr || focus == focusDuringGame_)) {
            FocusOn(focusBeforeGame_);
        }
        focusBeforeGame_ = focusDuringGame_ = nullptr;
        showingPrevious_ = false;
        // The file as it is now, with every choice the player made meanwhile still theirs.
        model_.ReloadKeepingChoices();
        ShowLists();
        ShowNotice();
        SetStatus(model_.HasChanges() ? std::wstring(words::kUnsavedText) : std::wstring());
        SetOutcome(known ? model_.GameOutcome(code) : std::wstring(L"No se pudo saber cómo terminó el juego."));
        ShowLog();
        ::SetForegroundWindow(dialog_);
    }

    // As Tab would: the dialog manager moves the focus and the default button's frame with it.
    void FocusOn(HWND control) const {
        ::SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    }

    // Every listed file hashed on a thread of its own; the button becomes "Detener" meanwhile, and
    // the status line and the bar say how far it has come.
    void StartCheck() {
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

    void CheckAdvanced(std::size_t filesDone, unsigned permille) {
        if (!check_) {
            return;
        }
        check_->progress.filesDone = filesDone;
        check_->progress.bytesDone = BytesAtPermille(check_->progress.bytesTotal, permille);
        ::SendMessageW(Control(IDC_CHECK_PROGRESS), PBM_SETPOS, permille, 0);
        SetStatus(CheckProgressText(check_->progress));
    }

    void CheckEnded(unsigned number) {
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

    // The window as it is without a check.
    void CheckFinished() {
        checkThread_.Reset();
        ::ShowWindow(Control(IDC_CHECK_PROGRESS), SW_HIDE);
        SetText(IDC_CHECK_FILES, WithAccessKey(words::kCheckFilesText, L'b'));
        SetStatus(model_.HasChanges() ? std::wstring(words::kUnsavedText) : std::wstring());
    }

    // One file on the desktop with what the game's support needs; its folder opens with it selected.
    void CreateReport() {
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
        ShowInLogPlace(words::kReportTitleText, std::wstring(words::kReportSavedText) + L"\n" + *written.path +
                                                    L"\n\n" + sendTo + words::kReportAttachText);
        static_cast<void>(host_.ShowInFolder(*written.path));
    }

    // The check's words in the log's place, where the player can select and copy them; the
    // button beside it goes back to the last run's log.
    void ShowCheckResult(const std::wstring& text) {
        ShowInLogPlace(words::kCheckTitleText, WrappedLines(text, kCheckResultColumns));
    }

    void ShowInLogPlace(const wchar_t* title, const std::wstring& text) {
        showingCheck_ = true;
        SetText(IDC_LOG_TITLE, WithAccessKey(std::wstring(title) + L":", L'e'));
        SetText(IDC_PREVIOUS_LOG, WithAccessKey(words::kShowLastText, L'V'));
        ::EnableWindow(Control(IDC_PREVIOUS_LOG), TRUE);
        ::SetWindowTextW(Control(IDC_LOG), WithWindowsLineEnds(text).c_str());
        ::ShowWindow(Control(IDC_OUTCOME), SW_HIDE);
    }

    // Stops a check under way at once, never waiting for its thread: a read it waits in is
    // cancelled where Windows can (a device, a network share), and the thread is let go where it
    // cannot, to end by itself or with the process. It shares only its own state and the host,
    // which has none.
    void StopCheck() {
        if (check_) {
            check_->cancelled = true;
            static_cast<void>(::CancelSynchronousIo(checkThread_.Get()));
            check_.reset();
            CheckFinished();
        }
    }

    void Close() {
        if (model_.HasChanges()) {
            const std::array<const wchar_t*, 3> choices{words::kSaveText, words::kDontSaveText, words::kCancelText};
            const int answer = Choose(words::kUnsavedText, words::kUnsavedQuestionText, choices, 0);
            if (answer == 2 || (answer == 0 && !Save(false))) {
                return;
            }
        }
        StopCheck();
        ::EndDialog(dialog_, 0);
    }

    int Choose(const wchar_t* title, const std::wstring& text, const std::array<const wchar_t*, 3>& choices,
               int defaultChoice) {
        return ChooseInBox(host_, dialog_, title, text, choices, defaultChoice);
    }
    void Tell(const WindowFailure& failure) { TellInBox(host_, dialog_, failure); }
    bool Ask(const WindowFailure& failure, const wchar_t* question) {
        return AskInBox(host_, dialog_, failure, question);
    }

    HostServices& host_;
    SettingsWindowModel& model_;
    std::wstring mark_;
    HWND dialog_ = nullptr;
    HWND tips_ = nullptr;
    HWND focusBeforeGame_ = nullptr;  // where the keyboard focus was when the game started
    HWND focusDuringGame_ = nullptr;  // where it was while the game ran
    bool showingPrevious_ = false;
    bool showingCheck_ = false;   // the log's place shows the file check's result, or the report's
    bool lastGameEnded_ = false;  // a game this window started has ended
    bool gameRunning_ = false;
    std::wstring logPath_;
    std::wstring status_;
    std::wstring outcome_;
    UniqueHostHandle gameProcess_;
    HeldCheck check_;  // the file check under way, if any
    UniqueHostHandle checkThread_;
    unsigned checksStarted_ = 0;
    LocalTime checkStarted_{};
    // The words of the last check that ran to its end, and when it started, for the report.
    std::optional<std::wstring> lastFullCheck_;
    LocalTime lastFullCheckTime_{};
};

}  // namespace

void RunSettingsWindow(HostServices& host, SettingsWindowModel& model, const std::wstring& mark) {
    SettingsWindow window(host, model, mark);
    window.Run();
}

}  // namespace velmora
