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
#include "window/window_words.h"

namespace velmora {
namespace {

// Posted by the thread that waits for the game: wParam the exit code, lParam 1 when it was read.
constexpr UINT kGameEndedMessage = WM_APP + 1;
// From the file check's thread: how far it has come (in the check itself), and that it has ended.
constexpr UINT kCheckProgressMessage = WM_APP + 2;
constexpr UINT kCheckEndedMessage = WM_APP + 3;
// How often the window looks for this folder's game started elsewhere (a shortcut, the other
// settings window), so that it never offers to play a game that runs.
constexpr UINT_PTR kRunningGameTimer = 1;
constexpr UINT kRunningGameCheckMs = 1000;
// How often the check tells the window how far it is, at most.
constexpr ULONGLONG kCheckProgressMilliseconds = 100;
// The check's words fit the log's place, which does not wrap, in lines of this many characters.
constexpr std::size_t kCheckResultColumns = 72;

// Each setting's access key, in the order of the lists: a letter of its label.
constexpr std::array<wchar_t, 5> kSettingAccessKeys{L'L', L'F', L'N', L'c', L'S'};

// The text with "&" before the first `key`: that letter becomes the control's access key.
std::wstring WithAccessKey(std::wstring text, wchar_t key) {
    const auto at = text.find(key);
    return at == std::wstring::npos ? text : text.insert(at, 1, L'&');
}

std::wstring WithWindowsLineEnds(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (const wchar_t c : text) {
        if (c == L'\n') {
            out.push_back(L'\r');
        }
        out.push_back(c);
    }
    return out;
}

// A themed group box draws its title in the theme's own colour over the dialog's background, which
// a high-contrast scheme gives the same colour (black on black). Drawn the classic way, the title
// takes the system's text colour as every other label does. uxtheme is Windows' own, loaded only
// here and kept for the window's life: the window imports nothing more for it.
void DrawInSystemColours(HWND control) {
    using SetThemeFunction = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    // From the system folder only, as every DLL the programs load at run time: never a uxtheme.dll
    // laid in the game's folder.
    const auto setTheme = LoadSystemFunction<SetThemeFunction>(L"uxtheme.dll", "SetWindowTheme");
    if (setTheme != nullptr) {
        static_cast<void>(setTheme(control, L" ", L" "));
    }
}

// A box's button: where it is, in the box's client coordinates, and how wide its label wants it.
struct BoxButton {
    HWND handle;
    RECT place;
    LONG wanted;
};

// How wide a button's label wants the button: the label in the button's own font, and half a line
// on each side, so that no letter touches the frame.
LONG WantedWidth(HWND button) {
    wchar_t label[128] = {};
    const int length = ::GetWindowTextW(button, label, 128);
    const HDC dc = ::GetDC(button);
    if (dc == nullptr) {
        return 0;
    }
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0));
    const HGDIOBJ before = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    RECT needed{0, 0, 0, 0};
    const int height = ::DrawTextW(dc, label, length, &needed, DT_CALCRECT | DT_SINGLELINE);
    if (before != nullptr) {
        ::SelectObject(dc, before);
    }
    ::ReleaseDC(button, dc);
    return (needed.right - needed.left) + height;
}

// Some task dialogs (Wine's) size a custom button to its label with hardly a pixel to spare, which
// cuts a label drawn a little wider at another scale. Each row of buttons is widened where a label
// wants it, the row still ending where it ended, and the box grows when the row would not fit.
// A task dialog whose buttons are no windows of their own, or fit already, is left as it is.
void FitButtonLabels(HWND box, const std::vector<int>& ids) {
    std::vector<BoxButton> buttons;
    for (const int id : ids) {
        const HWND button = ::GetDlgItem(box, id);
        if (button == nullptr) {
            continue;
        }
        RECT place{};
        ::GetWindowRect(button, &place);
        ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
        buttons.push_back({button, place, WantedWidth(button)});
    }
    if (buttons.empty()) {
        return;
    }
    // One row: the buttons are laid out left to right at one height.
    const LONG leftMost = buttons.front().place.left;
    LONG right = buttons.back().place.right;
    LONG left = right;
    for (std::size_t i = buttons.size(); i-- > 0;) {
        const LONG width = std::max(buttons[i].place.right - buttons[i].place.left, buttons[i].wanted);
        const LONG gap = i + 1 < buttons.size() ? buttons[i + 1].place.left - buttons[i].place.right : 0;
        left -= gap + width;
    }
    LONG grow = 0;
    RECT client{};
    ::GetClientRect(box, &client);
    const LONG margin = std::min(leftMost, client.right - right);
    if (left < margin) {
        grow = margin - left;
        RECT frame{};
        ::GetWindowRect(box, &frame);
        ::SetWindowPos(box, nullptr, 0, 0, frame.right - frame.left + grow, frame.bottom - frame.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    right += grow;
    for (std::size_t i = buttons.size(); i-- > 0;) {
        const LONG width = std::max(buttons[i].place.right - buttons[i].place.left, buttons[i].wanted);
        ::SetWindowPos(buttons[i].handle, nullptr, right - width, buttons[i].place.top, width,
                       buttons[i].place.bottom - buttons[i].place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        if (i > 0) {
            right -= width + (buttons[i].place.left - buttons[i - 1].place.right);
        }
    }
}

HRESULT CALLBACK BoxEvent(HWND box, UINT notification, WPARAM, LPARAM, LONG_PTR context) {
    if (notification == TDN_CREATED) {
        FitButtonLabels(box, *reinterpret_cast<const std::vector<int>*>(context));
    }
    return S_OK;
}

struct GameWait {
    HostServices* host;
    HWND window;
    NativeHandle process;
};

// Waits off the window's thread, so the window stays alive while the game runs.
DWORD WINAPI WaitForGame(void* parameter) {
    const auto* wait = static_cast<GameWait*>(parameter);
    const auto code = wait->host->WaitForExitCode(wait->process);
    static_cast<void>(::PostMessageW(wait->window, kGameEndedMessage, code.value_or(0), code ? 1 : 0));
    delete wait;
    return 0;
}

// "Comprobar archivos" off the window's thread, so the window stays usable while every file is
// hashed. The window and the thread share it: a stop or a close never waits for the thread (a read
// may block for good on a device or a dead share), so the last of the two to let go frees it.
struct FileCheck;
void LetGo(FileCheck* check) noexcept;
struct LetGoOfCheck {
    void operator()(FileCheck* check) const noexcept { LetGo(check); }
};
using HeldCheck = std::unique_ptr<FileCheck, LetGoOfCheck>;

struct FileCheck {
    // The window and the thread.
    std::atomic<int> holders{2};
    HostServices* host;
    HWND window;
    // Which check this is: the window tells a check it let go from the one under way by it.
    unsigned number = 0;
    std::wstring folder;
    FileList list;
    std::atomic<bool> cancelled{false};
    // The thread's own: when it last told the window how far it is.
    std::atomic<ULONGLONG> lastProgress{0};
    // The window's own: the totals, and how far the last message said the check has come.
    CheckProgress progress;
    // Written by the thread; read by the window only once the thread has ended.
    FullCheck result;
};

void LetGo(FileCheck* check) noexcept {
    if (check->holders.fetch_sub(1) == 1) {
        delete check;
    }
}

DWORD WINAPI RunFileCheck(void* parameter) {
    const HeldCheck held(static_cast<FileCheck*>(parameter));
    FileCheck* check = held.get();
    check->result = FullCheckFiles(
        *check->host, check->folder, check->list.files,
        [check](const CheckProgress& done) {
            const ULONGLONG now = ::GetTickCount64();
            if (check->cancelled.load() ||
                (now - check->lastProgress.load() < kCheckProgressMilliseconds && done.filesDone != done.filesTotal)) {
                return;
            }
            check->lastProgress = now;
            // The figures go in the message itself: nothing the window reads is written meanwhile.
            const auto permille = CheckPermille(done);
            static_cast<void>(::PostMessageW(check->window, kCheckProgressMessage, static_cast<WPARAM>(done.filesDone),
                                             static_cast<LPARAM>(permille)));
        },
        check->cancelled);
    if (!check->cancelled.load()) {
        static_cast<void>(::PostMessageW(check->window, kCheckEndedMessage, check->number, 0));
    }
    return 0;
}

// "Envía este archivo a <address>", where the game names an address for its support; else nothing.
std::wstring SendReportToText() {
    const std::wstring support = L"" VELMORA_SUPPORT_URL;
    return support.empty() ? std::wstring() : std::wstring(words::kSendReportToText) + L" " + support;
}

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

    // A question with buttons of its own words, the last one the way back (Cancelar): the index of
    // the one pressed. Closing the box is the last one too.
    int Choose(const wchar_t* title, const std::wstring& text, const std::array<const wchar_t*, 3>& choices,
               int defaultChoice) {
        const std::array<int, 3> ids{IDC_CHOICE_FIRST, IDC_CHOICE_SECOND, IDC_CHOICE_CANCEL};
        const auto labels = WithAccessKeys({choices[0], choices[1], choices[2]});
        const std::array<TASKDIALOG_BUTTON, 3> buttons{TASKDIALOG_BUTTON{ids[0], labels[0].c_str()},
                                                       TASKDIALOG_BUTTON{ids[1], labels[1].c_str()},
                                                       TASKDIALOG_BUTTON{ids[2], labels[2].c_str()}};
        const int pressed =
            ShowBox(title, text, TD_INFORMATION_ICON, buttons.data(), 3, ids[static_cast<std::size_t>(defaultChoice)]);
        return pressed == IDC_CHOICE_FIRST ? 0 : (pressed == IDC_CHOICE_SECOND ? 1 : 2);
    }

    static std::wstring FailureText(const WindowFailure& failure) {
        std::wstring text = failure.text;
        if (failure.systemError != 0) {
            text += std::wstring(L"\n\n") + words::kSystemDetailText + L" código " + DecimalText(failure.systemError);
        }
        return text;
    }

    void Tell(const WindowFailure& failure) {
        const auto label = WithAccessKeys({words::kAcceptText});
        const TASKDIALOG_BUTTON accept{IDC_CHOICE_FIRST, label[0].c_str()};
        static_cast<void>(
            ShowBox(failure.title.c_str(), FailureText(failure), TD_ERROR_ICON, &accept, 1, IDC_CHOICE_FIRST));
    }

    // Sí or No, "No" the default. True for Sí.
    bool Ask(const WindowFailure& failure, const wchar_t* question) {
        const auto labels = WithAccessKeys({words::kYesText, words::kNoText});
        const std::array<TASKDIALOG_BUTTON, 2> buttons{TASKDIALOG_BUTTON{IDC_CHOICE_FIRST, labels[0].c_str()},
                                                       TASKDIALOG_BUTTON{IDC_CHOICE_CANCEL, labels[1].c_str()}};
        const auto text = FailureText(failure) + L"\n\n" + question;
        return ShowBox(failure.title.c_str(), text, TD_WARNING_ICON, buttons.data(), 2, IDC_CHOICE_CANCEL) ==
               IDC_CHOICE_FIRST;
    }

    // One box owned by the window, in the window's words only: no button of the system's own
    // language. The button pressed; IDCANCEL when it was closed or could not be shown.
    int ShowBox(const wchar_t* title, const std::wstring& text, PCWSTR icon, const TASKDIALOG_BUTTON* buttons,
                UINT count, int defaultButton) {
        const std::wstring caption = BoxCaption(host_, title);
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof(config);
        config.hwndParent = dialog_;
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.pszWindowTitle = caption.c_str();
        config.pszMainIcon = icon;
        config.pszContent = text.c_str();
        config.cButtons = count;
        config.pButtons = buttons;
        config.nDefaultButton = defaultButton;
        std::vector<int> ids;
        for (UINT i = 0; i < count; ++i) {
            ids.push_back(buttons[i].nButtonID);
        }
        config.pfCallback = &BoxEvent;
        config.lpCallbackData = reinterpret_cast<LONG_PTR>(&ids);
        int pressed = IDCANCEL;
        // The task dialog comes with the common controls this program is linked to, so it is always
        // there; a box it cannot show (no memory) answers as a closed one: nothing is done.
        if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
            return IDCANCEL;
        }
        return pressed;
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
