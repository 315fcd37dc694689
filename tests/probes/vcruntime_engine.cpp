// An engine that imports Microsoft's Visual C++ runtime (VCRUNTIME140.dll), as an engine built
// with Visual Studio does: for the release's warning that a player's Windows may lack it. It is
// never run.
extern "C" __declspec(dllimport) unsigned long __vcrt_GetModuleFileNameW(void*, wchar_t*, unsigned long);

int wmain() {
    wchar_t name[260];
    return __vcrt_GetModuleFileNameW(nullptr, name, 260) != 0 ? 0 : 1;
}
