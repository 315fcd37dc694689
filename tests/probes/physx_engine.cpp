// An engine that needs a DLL Windows lacks and the game does not ship (PhysXLoader.dll): Windows
// cannot start it where the DLL is missing (0xC0000135). With the stand-in beside it, it ends with 0.
extern "C" __declspec(dllimport) int NxGetPhysicsSDKVersion();

int wmain() {
    return NxGetPhysicsSDKVersion() == 283 ? 0 : 1;
}
