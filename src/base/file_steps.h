// The steps that the replacement of one file, of several, the lock and the
// linked backup share: the names of their files beside the target, the
// leftovers of killed runs, and on POSIX the test hook, flushing a folder and
// writing a temporary file whole. Inside base only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/files.h"

namespace file_steps {

// Blocks of a temporary file's write: small enough that the test hook finds
// many points to stop at, large enough to cost nothing.
constexpr size_t block_size = 64 * 1024;

constexpr const char temporary_suffix[] = ".gmtools-tmp";
constexpr const char lock_suffix[] = ".gmtools-lock";

// Another try at a busy lock after this long.
constexpr unsigned lock_retry_milliseconds = 50;

// Where the last component of path starts.
size_t name_start(const std::string& path);

unsigned long this_process_id();
// Whether no live run has process id (this process counts as none: it
// replaces one file at a time).
bool process_is_gone(unsigned long id);

// Whether name (no folder) is a temporary file of replacing the file named
// file_name that may be removed now: the name of an older version, or one
// whose process is gone.
bool is_removable_leftover(const std::string& name, const std::string& file_name);

// Removes what killed runs left of replacing file (a resolved path); what
// cannot be removed stays, as it is no obstacle to this run's own name.
void remove_leftovers(const std::string& file);
// The same for each of files, each folder read once however many of the
// files lie there (a folder of thousands of files would otherwise be read
// once a file).
void remove_leftovers(const std::vector<std::string>& files);

// The platform's half of replace_file_atomically, once check_replaceable
// allowed path.
replace_status replace_checked_file(const std::string& path, const uint8_t* bytes, size_t count,
                                    const std::vector<uint8_t>* expected_old);

// The platform's half of the lock: tries to lock the file at lock_path until
// give_up; and lets a held lock go (its file removed).
lock_status lock_until(const std::string& lock_path, std::chrono::steady_clock::time_point give_up, file_lock& lock);
void close_lock(file_lock& lock);

#if !defined(_WIN32)

// Test builds only: stops the process (SIGSTOP) before a step that changes the
// disk when GMTOOLS_TEST_STOP_BEFORE_WRITE is set. Release builds do nothing.
void stop_for_test();

// The folder of file as open() takes it: up to its last separator, "." when
// it has none.
std::string openable_folder_of(const std::string& file);

// Flushes the folder of file, so that a rename in it survives a power loss.
void flush_folder(const std::string& file);

// Writes count bytes to fd in blocks, each after the test hook. False on a
// failed or short write.
bool write_all(int fd, const uint8_t* bytes, size_t count);

// Writes the temporary file of replacing file whole, created exclusively
// after the leftovers are removed, with the old file's owner and mode; with
// flush, also flushed to disk. Returns replace_done, or the failure (no
// temporary left).
replace_status write_temporary(const std::string& file, const std::string& temporary, const uint8_t* bytes,
                               size_t count, bool flush);

// Renames temporary over file (the temporary removed when that fails), then
// flushes the folder. Returns replace_done or replace_rename_failed.
replace_status rename_into_place(const std::string& temporary, const std::string& file);

#endif

}  // namespace file_steps
