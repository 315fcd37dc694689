// An engine that says two lines to a debugger (OutputDebugString, wide and ANSI), then crashes in
// its DLL motor.dll (0xC0000005 there, not in the engine).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" __declspec(dllimport) void MotorRun();

int wmain() {
    ::OutputDebugStringW(L"el motor arranca: ñandú\n");
    ::OutputDebugStringA("the engine says this in ANSI");
    MotorRun();
    return 0;
}
