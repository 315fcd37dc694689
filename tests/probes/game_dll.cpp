// A DLL of a game's own, for an engine that cannot start without it: dll_engine.exe imports it.
extern "C" __declspec(dllexport) int GameSoundVersion() {
    return 3;
}
