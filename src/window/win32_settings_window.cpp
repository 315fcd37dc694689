/*
 * Runs the settings window as a modal dialog and keeps its widgets in step with the model. Windows
 * calls DialogProcedure, which finds the SettingsWindow behind the dialog and hands the message to
 * Handle; that sends button and list events to Command and the results of background work to their
 * own methods. Initialize fills everything once, and the Show methods can be called again whenever
 * the model changes. The log's place is shared by the last run's log, the previous one's and the
 * file check's result, with showingPrevious_ and showingCheck_ saying which is there.
 */
#include "window/win32_settings_window.h"

#include "window/win32_settings_window_class.h"

#include <array>
#include <string>

#include "settings_window_ids.h"
#include "window/window_words.h"

namespace velmora::window {

// Each setting's access key, in the order of the lists: a letter of its label.
constexpr std::array<wchar_t, 5> kSettingAccessKeys{L'L', L'F', L'N', L'c', L'S'};

void SettingsWindow::Run() {
    // `this` travels as the dialog's parameter and comes back in WM_INITDIALOG. The call returns
    // only once the dialog is over, so the object outlives each message that uses the pointer.
    static_cast<void>(::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SETTINGS_WINDOW), nullptr,
                                        &SettingsWindow::DialogProcedure, reinterpret_cast<LPARAM>(this)));
}

INT_PTR CALLBACK SettingsWindow::DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        // The pointer is stored and dialog_ set before Initialize, because Control and SetText
        // need the handle and the calls made there can send messages back into this procedure.
        auto* window = reinterpret_cast<SettingsWindow*>(lParam);
        window->dialog_ = dialog;
        window->Initialize();
        // TRUE lets the dialog manager put the keyboard focus on its first control.
        return TRUE;
    }
    auto* window = reinterpret_cast<SettingsWindow*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG. No object is stored yet,
    // and FALSE leaves them to the default handling.
    return window != nullptr ? window->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR SettingsWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case kGameEndedMessage:
            // The code is in wParam, and lParam says whether it is known at all, since any number
            // could be a real exit code. Whoever posts the message must pack it the same way.
            GameEnded(static_cast<ExitCode>(wParam), lParam != 0);
            return TRUE;
        case kCheckProgressMessage:
            // The progress comes in thousandths, the scale the bar is given in Initialize with its
            // range of 0 to 1000. A change to one needs the other.
            CheckAdvanced(static_cast<std::size_t>(wParam), static_cast<unsigned>(lParam));
            return TRUE;
        case kCheckEndedMessage:
            CheckEnded(static_cast<unsigned>(wParam));
            return TRUE;
        case kPrerequisiteEndedMessage:
            // The kind goes first in PermittedRun although the message carries it in lParam, after
            // the code.
            PrerequisiteEnded({static_cast<PermittedRun::Kind>(lParam), static_cast<ExitCode>(wParam)});
            return TRUE;
        case WM_DESTROY:
            // A window property has to be removed by whoever set it before the window is gone, and
            // this is the last chance while the handle is valid. FALSE lets the default handling
            // go on.
            static_cast<void>(::RemovePropW(dialog_, mark_.c_str()));
            return FALSE;
        case WM_TIMER:
            // While a game is already being waited for there is nothing to look for, so the tick
            // does nothing.
            if (wParam == kRunningGameTimer && !gameRunning_) {
                static_cast<void>(WatchRunningGame());
            }
            return TRUE;
        default:
            return FALSE;
    }
}

void SettingsWindow::Initialize() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // Two icons, each loaded at the size the system gives for its use, so the title bar's is not
    // the big one shrunk.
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
    // The label and list controls need consecutive ids in the order of the model's lists: list 2
    // is IDC_SETTING_LABEL + 2. The second bound keeps a longer model from reading past the access
    // keys.
    for (std::size_t i = 0; i < lists.size() && i < kSettingAccessKeys.size(); ++i) {
        SetText(IDC_SETTING_LABEL + static_cast<int>(i),
                WithAccessKey(std::wstring(lists[i].setting->label) + L":", kSettingAccessKeys[i]));
    }
    // These letters must differ from each other, from kSettingAccessKeys and from the "e" and "V"
    // ShowLog gives out. With a shared letter Alt would move between the controls instead of
    // pressing one.
    SetText(IDC_SAVE, WithAccessKey(words::kSaveText, L'G'));
    SetText(IDOK, WithAccessKey(words::kPlayText, L'J'));
    SetText(IDC_OPEN_LOG, WithAccessKey(words::kOpenLogText, L'A'));
    SetText(IDC_OPEN_FOLDER, WithAccessKey(words::kOpenFolderText, L'r'));
    SetText(IDC_CONVERT, WithAccessKey(words::kConvertText, L'o'));
    SetText(IDC_INSTALL_NOW, WithAccessKey(words::kInstallNowText, L't'));
    SetText(IDC_CHECK_FILES, WithAccessKey(words::kCheckFilesText, L'b'));
    ::SendMessageW(Control(IDC_CHECK_PROGRESS), PBM_SETRANGE32, 0, 1000);
    SetText(IDC_CREATE_REPORT, WithAccessKey(words::kCreateReportText, L'i'));
    ShowSupportLine();
    AddTips();
    // A long log is shown whole, not cut at the edit control's usual limit.
    ::SendMessageW(Control(IDC_LOG), EM_SETLIMITTEXT, 0, 0);
    ShowLists();
    ShowNotice();
    ShowLog();
    SetOutcome(model_.LastRunOutcome());
    // A game that already runs is said from the first paint on, and so is one started later.
    static_cast<void>(WatchRunningGame());
    // No KillTimer is needed at the end, as a window's timers go with it.
    static_cast<void>(::SetTimer(dialog_, kRunningGameTimer, kRunningGameCheckMs, nullptr));
}

void SettingsWindow::AddTips() {
    tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog_, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    // Tips are an extra: without their window the dialog works as before. When it is made, the
    // dialog owns it and takes it down with itself.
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

void SettingsWindow::AddTip(int id, const std::wstring& text) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // The tool is named by its control's handle instead of a rectangle, and the tip control
    // watches that control's mouse messages itself, so the dialog has none to relay.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog_;
    tool.uId = reinterpret_cast<UINT_PTR>(Control(id));
    tool.lpszText = const_cast<wchar_t*>(text.c_str());  // copied by the tip control
    ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void SettingsWindow::ShowLists() {
    const auto& lists = model_.Lists();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // Emptied and filled anew, so a repeated call does not double the items. `chosen` is an
        // index into the model's items and works only if the box keeps their order, unsorted.
        // Setting the selection from code sends no CBN_SELCHANGE, so a refill is not taken for the
        // player's choice.
        const HWND box = Control(IDC_SETTING_LIST + static_cast<int>(i));
        ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
        for (const auto& item : lists[i].items) {
            ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
        }
        ::SendMessageW(box, CB_SETCURSEL, lists[i].chosen, 0);
    }
}

void SettingsWindow::ShowNotice() {
    const std::wstring notice = model_.NoticeText();
    SetText(IDC_NOTICE, notice);
    // Hidden, never moved: the places stay the same with or without a notice.
    ::ShowWindow(Control(IDC_NOTICE), notice.empty() ? SW_HIDE : SW_SHOW);
    ::ShowWindow(Control(IDC_CONVERT), model_.CanConvert() ? SW_SHOW : SW_HIDE);
    // Comes after the notice because the offer uses the same place and gives way to it.
    ShowPrerequisiteOffer();
}

void SettingsWindow::ShowLog() {
    // The log takes back the place a check's result may have held, and the button beside it
    // switches between runs again.
    showingCheck_ = false;
    const auto view = model_.Log(showingPrevious_);
    // The model's answer replaces the wish: with no previous log to show, the flag falls back to
    // false and the title, the button and the outcome line agree with the text.
    showingPrevious_ = view.previous;
    // IDC_OPEN_LOG opens this path, so the button follows whichever log is on view.
    logPath_ = view.path;
    SetText(IDC_LOG_TITLE, WithAccessKey(view.title, L'e'));
    SetText(IDC_PREVIOUS_LOG, WithAccessKey(view.previous ? words::kShowLastText : words::kShowPreviousText, L'V'));
    ::EnableWindow(Control(IDC_PREVIOUS_LOG), view.hasPrevious ? TRUE : FALSE);
    ::EnableWindow(Control(IDC_OPEN_LOG), view.fileExists ? TRUE : FALSE);
    // An edit control breaks lines at "\r\n" by default, hence the conversion. The caret then goes
    // to the end and is scrolled into view.
    const HWND log = Control(IDC_LOG);
    ::SetWindowTextW(log, WithWindowsLineEnds(view.text).c_str());
    // The error a player looks for is at the end: the last lines fill the view.
    const auto length = ::GetWindowTextLengthW(log);
    ::SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(length), length);
    ::SendMessageW(log, EM_SCROLLCARET, 0, 0);
    // Needed here because showingPrevious_ may just have changed.
    ShowOutcome();
}

void SettingsWindow::SetStatus(const std::wstring& text) {
    status_ = text;
    SetText(IDC_STATUS, text);
}

void SettingsWindow::SetOutcome(const std::wstring& text) {
    // Kept apart from the control, as ShowOutcome decides by it: an empty text hides the line, and
    // a visit to the previous log hides it without losing the words.
    outcome_ = text;
    SetText(IDC_OUTCOME, text);
    ShowOutcome();
}

void SettingsWindow::ShowOutcome() const {
    ::ShowWindow(Control(IDC_OUTCOME), !outcome_.empty() && !showingPrevious_ ? SW_SHOW : SW_HIDE);
}

void SettingsWindow::Command(int id, int code) {
    // The 5 has to match the number of list controls, whose ids are consecutive; the offset is the
    // list's index in the model. Their other notifications, such as opening or focus, end here
    // unused.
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
        case IDC_INSTALL_NOW:
            InstallOfferedPrerequisite();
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
            // check_ holds something only while a check is under way, so one button both starts
            // and stops it.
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

void SettingsWindow::Close() {
    if (model_.HasChanges()) {
        const std::array<const wchar_t*, 3> choices{words::kSaveText, words::kDontSaveText, words::kCancelText};
        const int answer = Choose(words::kUnsavedText, words::kUnsavedQuestionText, choices, 0);
        // The answer is an index into choices: 0 saves, 1 drops the changes, 2 stays. A save that
        // fails also keeps the window open, so the changes are not lost by closing.
        if (answer == 2 || (answer == 0 && !Save(false))) {
            return;
        }
    }
    // Only after the player has settled to leave, so cancelling does not cost a running check. It
    // must come before EndDialog, as the dialog and this object go away soon after.
    StopCheck();
    ::EndDialog(dialog_, 0);
}

int SettingsWindow::Choose(const wchar_t* title, const std::wstring& text, const std::array<const wchar_t*, 3>& choices,
                           int defaultChoice) {
    return ChooseInBox(host_, dialog_, title, text, choices, defaultChoice);
}

bool SettingsWindow::Ask(const WindowFailure& failure, const wchar_t* question) {
    return AskInBox(host_, dialog_, failure, question);
}

}  // namespace velmora::window

namespace velmora {

void RunSettingsWindow(HostServices& host, SettingsWindowModel& model, const std::wstring& mark) {
    // The window keeps its own copy of mark but only references to host and model, which the
    // caller must keep alive until this returns.
    window::SettingsWindow window(host, model, mark);
    window.Run();
}

}  // namespace velmora
