/* The settings windows' rulebook as a C interface: the rules and words that need no system call,
 * for the Python window (olm_rules.dll beside its scripts on Windows, libolm_rules.so for its
 * tests elsewhere). Velmora's own programs link the same core directly.
 *
 * Strings: every string crosses as UTF-8, a pointer and a byte count, in either direction; none
 * needs a terminating NUL, and one that holds a NUL is read to its count. What a function returns
 * is the library's, made for the caller alone: the caller frees it with olm_free, once, and
 * nothing else does. A returned pointer is never NULL; a returned string ends with a NUL past its
 * count, so that a C caller can print it.
 *
 * Lists cross as text, one item a line ("\n"): no path, name or word that crosses here can hold a
 * line end (the file list's paths never do; Windows' names never do).
 */
#ifndef OLM_RULES_H
#define OLM_RULES_H

#include <stddef.h>
#include <stdint.h>

#if defined(OLM_RULES_STATIC) /* built into a program of the project's own, its tests */
#define OLM_RULES_API
#elif defined(_WIN32)
#if defined(OLM_RULES_BUILDING)
#define OLM_RULES_API __declspec(dllexport)
#else
#define OLM_RULES_API __declspec(dllimport)
#endif
#else
#define OLM_RULES_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The interface's version: a caller built for another one does not use the library. */
#define OLM_RULES_VERSION 1
OLM_RULES_API int olm_rules_version(void);

/* Frees what a function of this library returned; NULL is passed over. */
OLM_RULES_API void olm_free(char* text);

/* Words the windows show as they stand, by name ("no_file_list", "no_hashing", "log_cut_note");
 * an empty string for a name the library does not know. */
OLM_RULES_API char* olm_words(const char* name, size_t name_size, size_t* size);

/* How many bytes of the file list a reader takes: one more than the list is read up to, so that
 * the rulebook can tell a list that goes on. */
OLM_RULES_API size_t olm_file_list_bytes_to_read(void);

/* Whether a listed path names a file inside the game's folder that Windows can hold. */
OLM_RULES_API int olm_is_game_file_path(const char* path, size_t path_size);

/* The file list from the first bytes a reader took of it (olm_file_list_bytes_to_read at most).
 * First line: "<entries that are no game's files> <1 if the list was cut, else 0> <total bytes>";
 * then one line a file: "<sha256> <size> <path with backslashes>". */
OLM_RULES_API char* olm_file_list(const char* bytes, size_t byte_count, size_t* size);

/* What the list held besides the game's files, in the player's words; empty when nothing. */
OLM_RULES_API char* olm_file_list_note(uint64_t not_game_files, int cut, size_t* size);

/* The quick check's words, given its problems one a line: "M <path>" for a file missing, "C <path>"
 * for one there but not the same. `as_line` 0: the box's text (the first files, how many more,
 * what to do); 1: the same as one sentence, for an outcome line. Then the note of what the list
 * held besides the game's files (olm_file_list_note). Empty when all is well. */
OLM_RULES_API char* olm_quick_check_words(const char* problems, size_t problems_size, uint64_t not_game_files, int cut,
                                          int as_line, size_t* size);

/* The box's words for problems alone (as above), without the list's note: empty without problems. */
OLM_RULES_API char* olm_file_problems_text(const char* problems, size_t problems_size, size_t* size);

/* What "Comprobar archivos" ends with: every file well, or the problems (as above) and what to do,
 * then the note of what the list held besides the game's files (olm_file_list_note). */
OLM_RULES_API char* olm_full_check_text(uint64_t files_listed, uint64_t not_game_files, int cut, const char* problems,
                                        size_t problems_size, size_t* size);

/* `text` as a report may tell it: every spelling of the profile folder as %USERPROFILE%, then the
 * account's and the computer's names standing alone as %USERNAME% and %COMPUTERNAME%. `names` is
 * one a line: "P <a spelling of the profile folder>", "A <account>", "C <computer>". */
OLM_RULES_API char* olm_without_player_names(const char* text, size_t text_size, const char* names, size_t names_size,
                                             size_t* size);

#ifdef __cplusplus
}
#endif

#endif /* OLM_RULES_H */
