// The rulebook's entry points for how a game ended: what its exit code means to a player.
#include "engine/crash_report.h"
#include "engine/missing_dlls.h"
#include "rulebook/crossing.h"
#include "rulebook/olm_rules.h"
#include "window/settings_window_model.h"

using velmora::rulebook::Handed;
using velmora::rulebook::TextOf;

extern "C" {

// Answers cross the C boundary as 1 or 0, as in the other yes-or-no functions here.
int olm_is_crash_code(uint32_t code) {
    return velmora::IsCrashExitCode(code) ? 1 : 0;
}

int olm_is_start_crash_code(uint32_t code) {
    return velmora::IsStartCrashCode(code) ? 1 : 0;
}

// Gives the line for the code alone; olm_game_outcome is the one that also weighs whether the game
// started and the caller's texts.
char* olm_exit_code_line(uint32_t code, size_t* size) {
    return Handed(velmora::ExitCodeLine(code), size);
}

char* olm_start_crash_line(uint32_t code, size_t* size) {
    return Handed(velmora::StartCrashLine(code), size);
}

// Ask with the same code and neverStarted that olm_game_outcome will get, or the two answers may
// describe different endings. Any nonzero neverStarted counts as yes.
int olm_outcome_names_files(uint32_t code, int neverStarted) {
    return velmora::OutcomeNamesFiles(code, neverStarted != 0) ? 1 : 0;
}

// The three texts are told apart by position: files, the game, then what is lacking. Each comes as
// UTF-8 bytes with its own length.
char* olm_game_outcome(uint32_t code, int neverStarted, const char* files, size_t filesSize, const char* game,
                       size_t gameSize, const char* lacks, size_t lacksSize, size_t* size) {
    return Handed(velmora::GameOutcomeText(code, neverStarted != 0, TextOf(files, filesSize), TextOf(game, gameSize),
                                           TextOf(lacks, lacksSize)),
                  size);
}

int olm_is_dll_start_failure(uint32_t code) {
    return velmora::IsDllStartFailure(code) ? 1 : 0;
}

}  // extern "C"
