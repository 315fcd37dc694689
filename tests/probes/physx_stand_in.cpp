// A stand-in for NVIDIA PhysX's PhysXLoader.dll, a DLL Windows does not carry: physx_engine.exe
// imports it, and cannot start where it is missing.
extern "C" __declspec(dllexport) int NxGetPhysicsSDKVersion() {
    return 283;
}
