// An engine that throws and catches 10,000 C++ exceptions, each one handled where it is thrown,
// then ends with its own code, 7: under a debugger, every one must pass on to it untouched.
#include <stdexcept>

int wmain() {
    int caught = 0;
    for (int i = 0; i < 10000; ++i) {
        try {
            throw std::runtime_error("esperado");
        } catch (const std::runtime_error&) {
            ++caught;
        }
    }
    return caught == 10000 ? 7 : 1;
}
