// An engine built against a newer motor_sonido.dll than the one beside it: the older DLL lacks
// GameSoundEffects, and Windows cannot start it (0xC0000139).
extern "C" __declspec(dllimport) int GameSoundVersion();
extern "C" __declspec(dllimport) int GameSoundEffects();

int wmain() {
    return GameSoundVersion() == 3 && GameSoundEffects() == 12 ? 0 : 1;
}
