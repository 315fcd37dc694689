// A DLL of a game's own that crashes: its one function writes through a null pointer, so that the
// fault lies inside it (crash_dll_engine.exe calls it).
extern "C" __declspec(dllexport) void MotorRun() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}
