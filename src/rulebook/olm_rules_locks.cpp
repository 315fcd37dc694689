// The rulebook's entry points for the names of one installation's locks, which both settings
// windows and Velmora.exe take.
#include <optional>
#include <string>

#include "host/folder_path.h"
#include "rulebook/crossing.h"
#include "rulebook/olm_rules.h"
#include "window/settings_window_start.h"

using velmora::rulebook::Handed;
using velmora::rulebook::TextOf;

extern "C" {

// Gives two figures in milliseconds, the whole wait as the result and the step through the
// pointer, which may be null.
unsigned olm_first_window_wait(unsigned* step) {
    if (step != nullptr) {
        *step = velmora::kWaitStepMs;
    }
    return velmora::kWaitForFirstWindowMs;
}

char* olm_session_namespace(size_t* size) {
    return Handed(std::wstring(velmora::kSessionNamespace), size);
}

char* olm_lock_place(const char* folder, size_t folderSize, size_t* size) {
    return Handed(velmora::FolderToStandIn(TextOf(folder, folderSize)), size);
}

// Lock 0 is the settings window's. Any other number takes the engine's prefix, and 2 also adds the
// announcement suffix, so 1 and 2 differ in their ending alone.
char* olm_lock_name(int lock, const char* folder, size_t folderSize, const char* identity, size_t identitySize,
                    size_t* size) {
    // A null identity means it is not known; an empty but non-null one is passed on as a known,
    // empty text. Callers must keep the two apart.
    const auto known = identity == nullptr ? std::nullopt : std::optional<std::wstring>(TextOf(identity, identitySize));
    const auto place = TextOf(folder, folderSize);
    if (lock == 0) {
        return Handed(velmora::FolderLockName(velmora::kSettingsWindowLockPrefix, place, known), size);
    }
    auto name = velmora::FolderLockName(velmora::kEngineLockPrefix, place, known);
    return Handed(lock == 2 ? name + velmora::kEngineAnnouncementSuffix : name, size);
}

}  // extern "C"
