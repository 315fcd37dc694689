// The rulebook's entry points for how a game ended: what its exit code means to a player.
#include "engine/crash_report.h"
#include "rulebook/crossing.h"
#include "rulebook/olm_rules.h"

using velmora::rulebook::Handed;

extern "C" {

int olm_is_crash_code(uint32_t code) {
    return velmora::IsCrashExitCode(code) ? 1 : 0;
}

int olm_is_start_crash_code(uint32_t code) {
    return velmora::IsStartCrashCode(code) ? 1 : 0;
}

char* olm_exit_code_line(uint32_t code, size_t* size) {
    return Handed(velmora::ExitCodeLine(code), size);
}

char* olm_start_crash_line(uint32_t code, size_t* size) {
    return Handed(velmora::StartCrashLine(code), size);
}

}  // extern "C"
