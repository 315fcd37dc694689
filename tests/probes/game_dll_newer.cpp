// A newer motor_sonido.dll, with a function the older one (game_dll.cpp) lacks: newer_dll_engine.exe
// is linked against it, and cannot start beside the older DLL.
extern "C" __declspec(dllexport) int GameSoundVersion() {
    return 3;
}

extern "C" __declspec(dllexport) int GameSoundEffects() {
    return 12;
}
