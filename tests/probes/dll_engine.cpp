// An engine that imports a DLL of the game's own (motor_sonido.dll, beside it): Windows cannot
// start it when that DLL is missing (0xC0000135). With it there, it ends with 0.
extern "C" __declspec(dllimport) int GameSoundVersion();

int wmain() {
    return GameSoundVersion() == 3 ? 0 : 1;
}
