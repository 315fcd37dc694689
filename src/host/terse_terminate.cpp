// A C++ runtime error nobody catches ends the program at once. The runtime's own way to get there
// (a verbose report on a standard error a windowed program does not have, and exception objects
// built for the occasion) brings its symbol demangler and a second string library into a static
// program, which is most of its size. The handlers are replaced by name with plain ends: the same
// outcome, since this program catches none of these errors.
#include <cstdlib>
#include <new>

namespace __gnu_cxx {
void __verbose_terminate_handler();
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc();
void __throw_bad_array_new_length();
void __throw_length_error(const char*);
void __throw_logic_error(const char*);
void __throw_out_of_range(const char*);
void __throw_out_of_range_fmt(const char*, ...);
void __throw_invalid_argument(const char*);

void __throw_bad_alloc() {
    std::abort();
}
void __throw_bad_array_new_length() {
    std::abort();
}
void __throw_length_error(const char*) {
    std::abort();
}
void __throw_logic_error(const char*) {
    std::abort();
}
void __throw_out_of_range(const char*) {
    std::abort();
}
void __throw_out_of_range_fmt(const char*, ...) {
    std::abort();
}
void __throw_invalid_argument(const char*) {
    std::abort();
}
void __throw_bad_function_call();
void __throw_bad_function_call() {
    std::abort();
}
}  // namespace std

// Memory the program cannot get ends it, as the runtime's own operator new would by way of an
// exception nobody catches; made here, operator new brings no exception support with it (and with
// that the threads library the exceptions keep their state in).
void* operator new(std::size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        std::abort();
    }
    return memory;
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
