// Loads the rulebook's DLL as Python's ctypes does (by its full path, its own folder and the
// system's searched for what it needs) and asks it what the Python window asks first, printing the
// answers as UTF-8: the interface's version, a file list read, and a word found by name.
//
//   rulebook_check.exe PATH-OF-olm_rules.dll
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

using Version = int (*)();
using Free = void (*)(char*);
using FileList = char* (*)(const char*, std::size_t, std::size_t*);
using Words = char* (*)(const char*, std::size_t, std::size_t*);

template <typename Function>
Function Find(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 100;
    HMODULE library =
        ::LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (library == nullptr) {
        std::printf("not loaded %lu\n", ::GetLastError());
        return 101;
    }
    const auto version = Find<Version>(library, "olm_rules_version");
    const auto release = Find<Free>(library, "olm_free");
    const auto fileList = Find<FileList>(library, "olm_file_list");
    const auto words = Find<Words>(library, "olm_words");
    if (version == nullptr || release == nullptr || fileList == nullptr || words == nullptr) {
        std::printf("an entry point is missing\n");
        return 102;
    }
    std::printf("version %d\n", version());
    const char list[] =
        "# 3 datos/sala \xc3\xb1.dat\n"
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa  datos/sala \xc3\xb1.dat\n";
    std::size_t size = 0;
    char* answer = fileList(list, std::strlen(list), &size);
    std::fwrite(answer, 1, size, stdout);
    release(answer);
    answer = words("NoFileListText", 14, &size);
    std::fwrite(answer, 1, size, stdout);
    std::printf("\n");
    release(answer);
    ::FreeLibrary(library);
    return 0;
}
