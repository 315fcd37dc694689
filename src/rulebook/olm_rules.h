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
#define OLM_RULES_VERSION 6
OLM_RULES_API int olm_rules_version(void);

/* Frees what a function of this library returned; NULL is passed over. */
OLM_RULES_API void olm_free(char* text);

/* Words the windows show as they stand, by their name in the core ("SaveText", "NoFileListText");
 * an empty string for a name the library does not know. */
OLM_RULES_API char* olm_words(const char* name, size_t name_size, size_t* size);

/* Every word of the settings windows' own list, one a line: "<name>\t<text>". */
OLM_RULES_API char* olm_window_words(size_t* size);

/* How many bytes of the file list a reader takes: one more than the list is read up to, so that
 * the rulebook can tell a list that goes on. */
OLM_RULES_API size_t olm_file_list_bytes_to_read(void);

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

/* What "Comprobar archivos" ends with: every file well, or the problems (as above) and what to do,
 * then the note of what the list held besides the game's files (olm_file_list_note). */
OLM_RULES_API char* olm_full_check_text(uint64_t files_listed, uint64_t not_game_files, int cut, const char* problems,
                                        size_t problems_size, size_t* size);

/* --- "Comprobar archivos", several files at once ----------------------------------------------
 * How many files a check reads at once: `seeks` 0 when the disk's kind is not known, 1 for a disk
 * with a seek penalty (spinning), 2 for one without (an SSD); `processors` the machine's. */
OLM_RULES_API unsigned olm_check_workers(int seeks, unsigned processors);

/* The ledger of one check, which its workers share (safe from every thread at once): `sizes` are
 * the listed files' sizes in the list's order. Null only when memory ran out. A worker takes a
 * file, tells how far it has read it, and tells what it found; the window reads the progress. */
typedef struct olm_check olm_check;
OLM_RULES_API olm_check* olm_check_new(const uint64_t* sizes, size_t count);
/* The next file to read, by its place in the list; -1 when none is left or the check stopped. */
OLM_RULES_API int64_t olm_check_take(olm_check* check);
/* A worker has read file `index` from `from` bytes to `to`. */
OLM_RULES_API void olm_check_advance(olm_check* check, size_t index, uint64_t from, uint64_t to);
/* A worker is done with file `index`, having read `read` bytes: `found` 1 the same, 2 missing (or
 * unreadable), 3 changed. Told once; a second word for the same file is ignored. */
OLM_RULES_API void olm_check_finish(olm_check* check, size_t index, uint64_t read, int found);
/* No file is handed out any more. */
OLM_RULES_API void olm_check_stop(olm_check* check);
/* How far the check has come: files done, files in all, bytes done, bytes in all. */
OLM_RULES_API void olm_check_progress(const olm_check* check, uint64_t figures[4]);
/* The files found missing or changed, in the list's order, one a line: "M <index>" or "C <index>". */
OLM_RULES_API char* olm_check_problems(const olm_check* check, size_t* size);
OLM_RULES_API void olm_check_free(olm_check* check);

/* `text` as a report may tell it: every spelling of the profile folder as %USERPROFILE%, then the
 * account's and the computer's names standing alone as %USERNAME% and %COMPUTERNAME%. `names` is
 * one a line: "P <a spelling of the profile folder>", "A <account>", "C <computer>". */
OLM_RULES_API char* olm_without_player_names(const char* text, size_t text_size, const char* names, size_t names_size,
                                             size_t* size);

/* The line beside "Crear informe" for the game's support address `support_url` (a web or mail
 * address, as the game's version information gives it): "Envía este archivo a soporte@…", the
 * address as a player reads it; empty for none. */
OLM_RULES_API char* olm_send_report_to(const char* support_url, size_t support_url_size, size_t* size);

/* Windows' version as the report says it ("Windows 10.0, compilación 19045"). */
OLM_RULES_API char* olm_windows_version_text(uint32_t major, uint32_t minor, uint32_t build, size_t* size);

/* --- the settings file (olm.ini) -------------------------------------------------------------
 * A settings file crosses as its bytes, as they are on the disk; a key or a value as UTF-8 text,
 * each of whose characters is one byte of the file. */

/* The olm.ini the game ships and a missing file is made from, as its bytes: Windows' line ends,
 * its comments naming the game this library was built for. */
OLM_RULES_API char* olm_default_settings_file(size_t* size);

/* The five settings the game reads, one a line: "<key>\t<label>\t<default>\t<the values offered,
 * between commas>\t<what it changes for the player>". */
OLM_RULES_API char* olm_setting_choices(size_t* size);

/* The key of the setting `key` names, in any letter case, as the game compares keys; empty for
 * a key the game does not read. */
OLM_RULES_API char* olm_setting_key(const char* key, size_t key_size, size_t* size);

/* The value the game reads for `key` from a file's bytes; `found` says whether the file has the
 * key at all (without it the answer is empty, and the game takes the default). */
OLM_RULES_API char* olm_settings_value(const char* bytes, size_t byte_count, const char* key, size_t key_size,
                                       int* found, size_t* size);

/* The file's bytes with `key` set to `value` and every other byte kept. `error` 0, or why not: 1 a
 * key that cannot be written, 2 a value that cannot, 3 a UTF-16 file (convert it first), 4 a shape
 * the change would damage; then the answer is the file as it was. */
OLM_RULES_API char* olm_settings_with_value(const char* bytes, size_t byte_count, const char* key, size_t key_size,
                                            const char* value, size_t value_size, int* error, size_t* size);

/* Why a change could not be made (an `error` of olm_settings_with_value), in the player's words. */
OLM_RULES_API char* olm_settings_edit_failure(int error, const char* key, size_t key_size, const char* value,
                                              size_t value_size, size_t* size);

/* Why the settings file could not be read or written, in the player's words, for the path named:
 * `kind` 0 a save, 1 a new file in the folder `path`, 2 a read, 3 a folder where the file should be,
 * 4 a file the player made read-only; `error` the system's error number (winerror.h), 0 for none. */
OLM_RULES_API char* olm_file_failure(int kind, const char* path, size_t path_size, uint32_t error, size_t* size);

/* How many milliseconds to wait before replacing the settings file once more after attempt
 * `attempt` (from 1) failed with the system's `error`; 0 when no other attempt is worth making. */
OLM_RULES_API unsigned olm_replace_retry_pause(uint32_t error, int attempt);

/* How a file's first bytes keep the game from reading all of it: 0 they do not, 1 saved as UTF-16,
 * 2 a UTF-8 mark in front of a setting of the first line. */
OLM_RULES_API int olm_settings_problem(const char* bytes, size_t byte_count);

/* The key a UTF-8 mark hides from the game (its first line's); `found` 0 when none. */
OLM_RULES_API char* olm_key_hidden_by_bom(const char* bytes, size_t byte_count, int* found, size_t* size);

/* The same settings as bytes the game reads (UTF-16 as UTF-8, a UTF-8 mark dropped, anything else
 * as it is); `converted` 0 for a file that looks like UTF-16 and does not decode as such. */
OLM_RULES_API char* olm_settings_converted(const char* bytes, size_t byte_count, int* converted, size_t* size);

/* --- what the windows say of settings, sizes and progress ------------------------------------ */

/* Where a value comes from, and what the game makes of one not offered. */
OLM_RULES_API char* olm_value_note(const char* key, size_t key_size, const char* value, size_t value_size,
                                   int from_file, size_t* size);
/* A setting's tip: what it changes, its default and its key in the file. */
OLM_RULES_API char* olm_setting_tip(const char* key, size_t key_size, size_t* size);
/* An amount of bytes as a player reads it ("12,5 MB"). */
OLM_RULES_API char* olm_size_text(uint64_t bytes, size_t* size);
/* How far "Comprobar archivos" has come. */
OLM_RULES_API char* olm_check_progress_text(uint64_t files_done, uint64_t files_total, uint64_t bytes_done,
                                            uint64_t bytes_total, size_t* size);
/* A box's button words, one a line, each with its access key ("&Guardar"), one a line. */
OLM_RULES_API char* olm_with_access_keys(const char* labels, size_t labels_size, size_t* size);

/* The five lists as a file's bytes give them, with the player's unsaved choices `kept` chosen
 * instead (one a line, "<key>=<value>"; a value the file no longer has gets an item of its own), as
 * fields each of "<byte count>:<UTF-8>," (so that any value crosses whole): per setting its key,
 * the index of the item chosen, the index of the file's own value, its items' count, then each
 * item's value and text. */
OLM_RULES_API char* olm_setting_lists(const char* bytes, size_t byte_count, const char* kept, size_t kept_size,
                                      size_t* size);

/* What the player changed: each of the values `chosen` that is not the one the file gave
 * (`loaded`), in the order chosen; both, and the answer, one a line, "<key>=<value>". */
OLM_RULES_API char* olm_setting_changes(const char* loaded, size_t loaded_size, const char* chosen, size_t chosen_size,
                                        size_t* size);

/* Why "Jugar" could not start the game: `kind` 0 the folder `path` has no Velmora.exe, 1 the
 * system refused to start the program `path`. */
OLM_RULES_API char* olm_game_start_failure(int kind, const char* path, size_t path_size, size_t* size);

/* The notice over the lists: `problem` as olm_settings_problem gives it, `unreadable` for a file
 * another program holds, `too_big` for one the window cannot hold; empty for a file read well. */
OLM_RULES_API char* olm_settings_notice(int problem, int unreadable, int too_big, size_t* size);
/* Before playing with a file the game cannot read fully (its bytes): the question on its first
 * line, then the three ways out, one a line (convert and play, play as it is, stay). */
OLM_RULES_API char* olm_play_question(const char* bytes, size_t byte_count, size_t* size);

/* --- the run logs ------------------------------------------------------------------------- */

/* The record of the last runs: its file's name (beside the run logs), and the environment variable
 * and value a settings window starts Velmora.exe with, so that the record says a window started
 * it; then the name of the setup's record of installed files, which a folder the setup installed
 * holds; four lines. */
OLM_RULES_API char* olm_run_record_names(size_t* size);
/* What a window says, as it opens, of the last run in the record (its bytes) when it did not end
 * well; empty otherwise. */
OLM_RULES_API char* olm_last_run_text(const char* record, size_t record_size, size_t* size);
/* Where the record's last run crashed and its dump, when it ended with `code`, for the outcome
 * line of a game a window watched; empty otherwise. */
OLM_RULES_API char* olm_last_crash_place(const char* record, size_t record_size, uint32_t code, size_t* size);
/* Every name a run log has in the game's folder, one a line, in the order the two choices below
 * take them. */
OLM_RULES_API char* olm_run_log_names(size_t* size);
/* Of the run logs' write times in that order (`present` 0 for a name not there; `count` names):
 * the index of the last run's log, and of the run's before it (-1 for none). */
OLM_RULES_API size_t olm_last_run_log(const uint64_t* write_times, const int* present, size_t count);
OLM_RULES_API int olm_previous_run_log(const uint64_t* write_times, const int* present, size_t count,
                                       size_t last_index);
/* The bytes of a log's tail (its last bytes, of a file of `file_size`) that are text, and in
 * `utf8` whether they are UTF-8 throughout (else the window decodes them in the system's code
 * page). */
OLM_RULES_API char* olm_log_tail_bytes(const char* bytes, size_t byte_count, uint64_t file_size, int* utf8,
                                       size_t* size);
/* The tail's text as shown, from its decoded text: the note first when `cut`, each line end one "\n". */
OLM_RULES_API char* olm_log_tail_shown(const char* text, size_t text_size, int cut, size_t* size);
/* The log area: its title on the first line, then what it shows. `tail` is olm_log_tail_shown's
 * text of the file shown (empty without one); `written`, when `has_time`, is year, month, day,
 * hour, minute and second of its last write, in the player's time. */
OLM_RULES_API char* olm_run_log_view(int previous, int file_exists, const char* tail, size_t tail_size, int has_time,
                                     const int* written, size_t* size);

/* --- the locks of one installation ---------------------------------------------------------- */

/* How long, in milliseconds, a later start of either settings window waits for a first one that
 * holds the window's lock and has not shown its window yet, asking every `step` milliseconds;
 * past it, the later start shows a window of its own. */
OLM_RULES_API unsigned olm_first_window_wait(unsigned* step);
/* The session's namespace every lock's object is made in ("Local\\"), for the player alone; a lock's
 * name without it is the mark the open settings window carries on its own window. */
OLM_RULES_API char* olm_session_namespace(size_t* size);
/* Where a folder's identity is asked: the folder as it is written, a drive alone as its root. */
OLM_RULES_API char* olm_lock_place(const char* folder, size_t folder_size, size_t* size);
/* The name of one of the folder's locks, without the session's namespace ("Local\\"): `lock` 0 the
 * settings windows', 1 the game's, 2 where the game's says which process it is. `identity` is
 * what the file system calls the folder at olm_lock_place ("<volume>:<index>"), NULL where it
 * cannot be asked. */
OLM_RULES_API char* olm_lock_name(int lock, const char* folder, size_t folder_size, const char* identity,
                                  size_t identity_size, size_t* size);

/* --- "Crear informe" ---------------------------------------------------------------------------
 * A report is made from what the window gathers, one part at a time, then told as one text. */

typedef struct olm_report olm_report;
/* A report with nothing yet; NULL without memory for one. */
OLM_RULES_API olm_report* olm_report_new(void);
/* One part of what the report tells, by name, as UTF-8 text (or bytes, where said); a part set
 * twice keeps the second; a name the library does not know is passed over.
 *   game, version, identifier, windows, folder           the game and this machine
 *   now, full_check_time                                   "<year> <month> <day> <hour> <minute> <second>"
 *   outcome                                                how the last game this window started ended
 *   full_check                                             the words of the last "Comprobar archivos"
 *   settings                                               olm.ini's bytes, whole (absent: no file)
 *   last_log_title, last_log_text                          the log area of the last run
 *   previous_log_title, previous_log_text                  of the previous run (absent: none)
 *   error_log                                              the window's error log's bytes (absent: none)
 *   error_log_unreadable                                   there, but not to be read (any value)
 *   file_list                                              the list's bytes as read (absent: none)
 *   quick_problems                                         the quick check's problems, as for
 *                                                          olm_quick_check_words
 *   names                                                  whom it must not name, as for
 *                                                          olm_without_player_names
 *   report_files                                           the files the release names for every
 *                                                          report (its ReportFiles version string)
 *   studio_file                                            one of them (olm_report_files_chosen):
 *                                                          its path, NUL, its whole size in decimal,
 *                                                          NUL, its last bytes; the path alone where
 *                                                          it could not be read. Each one set is kept. */
OLM_RULES_API void olm_report_set(olm_report* report, const char* name, size_t name_size, const char* value,
                                  size_t value_size);
/* The report's text, as the file holds it but for its line ends ("\n" here). */
OLM_RULES_API char* olm_report_text(const olm_report* report, size_t* size);
/* The report's file name: the game's name with what a file name cannot hold replaced, and the
 * time ("<year> <month> <day> <hour> <minute> <second>"). */
OLM_RULES_API char* olm_report_file_name(const char* game, size_t game_size, const char* now, size_t now_size,
                                         size_t* size);
/* The name of the report's `copy`th file, 1 the first (olm_report_file_name's), 0 past the last
 * the window tries (an empty answer). */
OLM_RULES_API char* olm_report_copy_name(const char* first_name, size_t first_name_size, unsigned copy, size_t* size);
/* The report's file as bytes, from its text: UTF-8 with its mark, Windows' line ends. */
OLM_RULES_API char* olm_report_bytes(const char* text, size_t text_size, size_t* size);
/* Frees a report; NULL is passed over. */
OLM_RULES_API void olm_report_free(olm_report* report);
/* The folders to list for the files a release names (`report_files`), relative to the game's,
 * each on a line of its own ended by "\n"; the game's own is an empty line. */
OLM_RULES_API char* olm_report_file_folders(const char* report_files, size_t report_files_size, size_t* size);
/* Of what those folders hold (a line each: folder, tab, name, tab, "f" for a file, "d" for a
 * folder, "l" for a link), the files the report carries, in order, a path a line; and how much of
 * the end of each it shows. */
OLM_RULES_API char* olm_report_files_chosen(const char* report_files, size_t report_files_size, const char* listing,
                                            size_t listing_size, size_t* size);
OLM_RULES_API size_t olm_report_file_shown(void);
/* What a version no longer has. `paths` are the list's files' paths, one a line; the game's own
 * folders to list, each on a line ended by "\n", the top one an empty line; then, of what they
 * hold (lines as for olm_report_files_chosen), the files no list names that are no run-time file,
 * a path a line, in order: both checks name them as left over ("S <path>" among the problems). */
OLM_RULES_API char* olm_game_folders(const char* paths, size_t paths_size, size_t* size);
OLM_RULES_API char* olm_leftover_files(const char* paths, size_t paths_size, const char* listing, size_t listing_size,
                                       size_t* size);
/* What the player reads once the report is written at `path`: where, where to send it (the game's
 * support address), and the dump to attach beside it (its full path; empty for none). */
OLM_RULES_API char* olm_report_saved_text(const char* path, size_t path_size, const char* support_url,
                                          size_t support_url_size, const char* dump, size_t dump_size, size_t* size);
/* The dump of the record's last run, its path relative to the game's folder ("crash\\…dmp");
 * empty where it has none. */
OLM_RULES_API char* olm_last_run_dump(const char* record, size_t record_size, size_t* size);

/* --- how a game ended ------------------------------------------------------------------------ */

/* Whether an exit code is a crash (Windows', a processor's or a runtime's exception). */
OLM_RULES_API int olm_is_crash_code(uint32_t code);
/* Whether it is the code of a game Windows could not load: it never ran. */
OLM_RULES_API int olm_is_start_crash_code(uint32_t code);
/* One line a player can read and quote to support: the code as the game or Windows gave it, and
 * what it means where that is known. */
OLM_RULES_API char* olm_exit_code_line(uint32_t code, size_t* size);
/* A game that never started, without the advice to reinstall. */
OLM_RULES_API char* olm_start_crash_line(uint32_t code, size_t* size);
/* Whether the outcome of a game a window started names the game's missing or changed files (the
 * quick check's one sentence): `never_started` when no log of its run appeared. */
OLM_RULES_API int olm_outcome_names_files(uint32_t code, int never_started);
/* How that game ended, in the outcome line's words; `files` is the quick check's sentence where
 * olm_outcome_names_files (maybe empty), `game` the game's name, and `lacks` what the player's
 * Windows lacks (olm_what_windows_lacks; maybe empty). */
OLM_RULES_API char* olm_game_outcome(uint32_t code, int never_started, const char* files, size_t files_size,
                                     const char* game, size_t game_size, const char* lacks, size_t lacks_size,
                                     size_t* size);
/* Whether the code is that of a start Windows' loader ended for a DLL: only then is it worth
 * looking at what the engine needs. */
OLM_RULES_API int olm_is_dll_start_failure(uint32_t code);

/* The caller's files, for olm_what_windows_lacks: `is_file` is 1 where `path` (UTF-8, `path_size`
 * bytes) is a file; `read` puts up to `count` bytes of it from `offset` into `buffer`, their number
 * into `got` (fewer at its end, none past it), and is 1, or 0 where it cannot be read. */
typedef int (*olm_is_file_fn)(void* context, const char* path, size_t path_size);
typedef int (*olm_read_fn)(void* context, const char* path, size_t path_size, uint64_t offset, size_t count,
                           char* buffer, size_t* got);
/* What the player's Windows lacks of what the game's engine needs, as one line for an outcome line
 * (empty where it lacks nothing, or no engine is there): the engine's DLLs and theirs, looked for as
 * Windows' loader would for an engine with the game's bin folder as its DLL directory, read as data
 * through the caller. `folders` is five lines: the game's folder, the PATH the engine got, Windows'
 * system folder for 64-bit programs, the one for 32-bit programs (empty where it has none), and
 * Windows' own folder. `engine_found` (may be NULL) says whether an engine was there to look at. */
OLM_RULES_API char* olm_what_windows_lacks(const char* folders, size_t folders_size, olm_is_file_fn is_file,
                                           olm_read_fn read, void* context, int* engine_found, size_t* size);
/* What olm_what_windows_lacks says, over the same `folders`, in one walk with the prerequisite the
 * game ships (its prerequisites\prerequisites.txt, read through `read`) that brings something the
 * player's Windows lacks: first the line, then, where the game ships one, six lines: its name, its
 * installer's path, the installer's arguments, the folder it runs in, the words beside "Instalar
 * ahora" and the words while it runs. */
OLM_RULES_API char* olm_what_windows_lacks_and_offer(const char* folders, size_t folders_size, olm_is_file_fn is_file,
                                                     olm_read_fn read, void* context, size_t* size);
/* How the installer of the prerequisite `name` ended, in the outcome line's words: `ended` is 0
 * when it ended with `code`, 1 when the player said no to Windows' permission prompt, 2 when it
 * could not start. `failed` (may be NULL) is 1 where it did not do its work. */
OLM_RULES_API char* olm_prerequisite_ended(const char* name, size_t name_size, int ended, uint32_t code, int* failed,
                                           size_t* size);

#ifdef __cplusplus
}
#endif

#endif /* OLM_RULES_H */
