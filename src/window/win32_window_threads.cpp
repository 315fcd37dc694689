// "Comprobar archivos" on a thread of its own, and the waits for the game: off the window's thread,
// so that the window stays usable meanwhile.
#include "window/win32_window_parts.h"

namespace velmora::window {

// Waits off the window's thread, so the window stays alive while the game runs.
DWORD WINAPI WaitForGame(void* parameter) {
    const auto* wait = static_cast<GameWait*>(parameter);
    const auto code = wait->host->WaitForExitCode(wait->process);
    static_cast<void>(::PostMessageW(wait->window, kGameEndedMessage, code.value_or(0), code ? 1 : 0));
    delete wait;
    return 0;
}

void LetGo(FileCheck* check) noexcept {
    if (check->holders.fetch_sub(1) == 1) {
        delete check;
    }
}

DWORD WINAPI RunFileCheck(void* parameter) {
    const HeldCheck held(static_cast<FileCheck*>(parameter));
    FileCheck* check = held.get();
    // Asked here, not on the window's thread: asking a disk can wait on it.
    const auto workers = CheckWorkersFor(*check->host, check->folder);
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
        check->cancelled, workers);
    if (!check->cancelled.load()) {
        static_cast<void>(::PostMessageW(check->window, kCheckEndedMessage, check->number, 0));
    }
    return 0;
}

}  // namespace velmora::window
