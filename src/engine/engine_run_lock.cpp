// The game's lock and where its holder says which process it is: a file of its own, as the settings
// window asks for them without running any engine.
#include "engine/engine_run.h"
#include "host/folder_path.h"

namespace velmora {

std::wstring EngineRunLockName(HostServices& host, const std::wstring& executableDirectory) {
    return LockNameOfFolder(host, kSessionEngineLockPrefix, executableDirectory);
}

std::wstring EngineRunAnnouncementName(const std::wstring& lockName) {
    return lockName + kEngineAnnouncementSuffix;
}

}  // namespace velmora
