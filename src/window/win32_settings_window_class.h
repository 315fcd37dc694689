#pragma once

// Velmora's own settings window: the one class that wires the widgets to the model. Its methods
// live in a file a concern: the window and its lists (win32_settings_window.cpp), saving and
// converting (win32_window_settings.cpp), the game (win32_window_game.cpp), "Comprobar archivos"
// (win32_window_check.cpp), "Crear informe" (win32_window_report.cpp) and "Instalar ahora"
// (win32_window_prerequisite.cpp).

#include <optional>
#include <string>
#include <utility>

#include "window/settings_window_model.h"
#include "window/win32_window_parts.h"

namespace velmora::window {

class SettingsWindow {
public:
    SettingsWindow(HostServices& host, SettingsWindowModel& model, std::wstring mark)
        : host_(host), model_(model), mark_(std::move(mark)) {}

    void Run();

private:
    static INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void Initialize();

    // Each list's tip says what its setting changes, as the Python window's does; "Jugar"'s, that
    // it saves first and that Enter does it too.
    void AddTips();

    void AddTip(int id, const std::wstring& text);

    void ShowLists();

    void ShowNotice();

    void ShowLog();

    void SetStatus(const std::wstring& text);

    void SetOutcome(const std::wstring& text);

    // How the last game ended belongs with the last run's log, not with the previous one.
    void ShowOutcome() const;

    void Command(int id, int code);

    void Chose(std::size_t list);

    // Writes the changes. From "Jugar", a failed save asks whether to play with the file as it
    // is; true then means "go on".
    bool Save(bool toPlay);

    bool Convert();

    // Before playing with a file the game cannot read fully: convert it, play with what the
    // game will take, or stay. True to go on.
    bool SettleUnreadableFile();

    // This folder's game, found running whoever started it, is waited for as one "Jugar" started:
    // the window says so, "Jugar" is off, and its end is told. True when one runs.
    bool WatchRunningGame();

    void Play();

    // Waits for the game's process off the window's thread, with "Jugar" off meanwhile. False
    // when no thread could wait for it.
    bool Watch(UniqueHostHandle process);

    void GameEnded(ExitCode code, bool known);

    // As Tab would: the dialog manager moves the focus and the default button's frame with it.
    void FocusOn(HWND control) const;

    // Every listed file hashed on a thread of its own; the button becomes "Detener" meanwhile, and
    // the status line and the bar say how far it has come.
    void StartCheck();

    void CheckAdvanced(std::size_t filesDone, unsigned permille);

    void CheckEnded(unsigned number);

    // The window as it is without a check.
    void CheckFinished();

    // One file on the desktop with what the game's support needs; its folder opens with it selected.
    void CreateReport();
    // Where the game's players get help, beside the report they would send there: on as many
    // lines as the address takes, never cut.
    void ShowSupportLine();

    // The check's words in the log's place, where the player can select and copy them; the
    // button beside it goes back to the last run's log.
    void ShowCheckResult(const std::wstring& text);

    void ShowInLogPlace(const wchar_t* title, const std::wstring& text);

    // Stops a check under way at once, never waiting for its thread: a read it waits in is
    // cancelled where Windows can (a device, a network share), and the thread is let go where it
    // cannot, to end by itself or with the process. It shares only its own state and the host,
    // which has none.
    void StopCheck();

    void Close();

    // "Instalar ahora" and its words in the notice's place, after a start Windows ended for what
    // a prerequisite the game ships brings; the settings file's own notice comes first.
    void ShowPrerequisiteOffer();
    void InstallOfferedPrerequisite();
    void PrerequisiteEnded(const PermittedRun& run);

    int Choose(const wchar_t* title, const std::wstring& text, const std::array<const wchar_t*, 3>& choices,
               int defaultChoice);

    bool Ask(const WindowFailure& failure, const wchar_t* question);

    HWND Control(int id) const { return ::GetDlgItem(dialog_, id); }
    void SetText(int id, const std::wstring& text) const { ::SetDlgItemTextW(dialog_, id, text.c_str()); }

    void Tell(const WindowFailure& failure) { TellInBox(host_, dialog_, failure); }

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
    bool installingPrerequisite_ = false;
};

}  // namespace velmora::window
