// Velmora's own window: starting the game, and the watch of a game that runs, whoever started it.
#include "window/win32_settings_window_class.h"

#include "settings_window_ids.h"
#include "window/window_words.h"

namespace velmora::window {

bool SettingsWindow::WatchRunningGame() {
    auto running = model_.RunningGame();
    return running && Watch(std::move(running));
}

void SettingsWindow::Play() {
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

bool SettingsWindow::Watch(UniqueHostHandle process) {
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
    ShowPrerequisiteOffer();
    SetStatus(words::kRunningText);
    return true;
}

void SettingsWindow::GameEnded(ExitCode code, bool known) {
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
    ShowPrerequisiteOffer();
    ShowLog();
    ::SetForegroundWindow(dialog_);
}

void SettingsWindow::FocusOn(HWND control) const {
    ::SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

}  // namespace velmora::window
