// Whole files at the edge of the core: reading one that must be a regular
// file, writing one, replacing one atomically, and telling whether two paths
// name the same file. Nothing here blocks on a FIFO or device, and nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What became of a file operation. Its texts are report_file_failure's (base/messages.h).
enum file_status : int {
    file_ok = 0,
    file_open_failed = 1,    // missing, no permission, or a path the system refuses
    file_not_regular = 2,    // a folder, FIFO, device or socket
    file_over_limit = 3,     // more bytes than the caller takes (nothing was read)
    file_no_memory = 4,      // no buffer for the bytes
    file_read_failed = 5,    // an I/O error, or fewer bytes than its size said
    file_path_too_long = 6,  // longer than the platform's calls take (Windows: MAX_PATH)
    file_create_failed = 7,  // could not be created or emptied for writing
    file_write_failed = 8,   // a write or the close fell short
};

// Which file a path leads to, links resolved: device and inode on POSIX,
// volume serial and file index on Windows. known is false when there is none.
struct file_identity {
    uint64_t device = 0;
    uint64_t index = 0;
    bool known = false;
};

bool same_file(const file_identity& a, const file_identity& b);

// True when both paths name one existing file (links followed). False when
// either does not exist.
bool same_existing_file(const std::string& a, const std::string& b);

// True when both paths lead to one place, whether or not a file stands
// there yet: the same existing file (links and hard links followed), or the
// same name in the same folder ("new.bps" and "./new.bps"), symbolic links
// followed first. For outputs that must not meet one another or an input.
bool same_file_place(const std::string& a, const std::string& b);

// The identity of the file at path (following links). Returns file_ok, or
// file_open_failed when nothing stands there (identity.known stays false).
file_status identify_file(const char* path, file_identity& identity);

// The kind of what stands at path (links followed), without opening it.
enum path_kind { path_absent = 0, path_regular = 1, path_folder = 2, path_other = 3 };
path_kind kind_of_path(const char* path);

// True when path itself is a symbolic link (a reparse point on Windows),
// whatever it leads to.
bool is_symbolic_link(const char* path);

// Reads the whole file at path into bytes. The file is opened without
// blocking and refused unless it is a regular file; one of more than `limit`
// bytes is refused before anything is allocated. identity, when given, is the
// opened file's. On any failure bytes is left empty.
file_status read_regular_file(const char* path, uint64_t limit, std::vector<uint8_t>& bytes,
                              file_identity* identity = nullptr);

// Creates or empties the regular file at path and writes count bytes. Refuses
// (file_not_regular, nothing written) anything that is not a regular file,
// without blocking on a FIFO.
file_status write_regular_file(const char* path, const uint8_t* bytes, size_t count);

// True when path is longer than the platform's file calls take.
bool path_too_long(const char* path);

// path made absolute against the current directory (not resolved further);
// path itself when that cannot be done.
std::string absolute_path(const std::string& path);

// ---- atomic replacement ----
// Replacing a file's whole content so that, at every moment, the file holds
// either its old bytes or the complete new ones: the new bytes go to a
// temporary file beside it, reach the disk, and take the file's name in one
// rename. A kill, a crash or a power loss can leave only the temporary file
// behind, which has a name of its own and is removed by the next replacement.

enum replace_status {
    replace_done = 0,
    replace_read_only = 1,        // the file exists and may not be written
    replace_not_regular = 2,      // the path names a folder, a device, a FIFO...
    replace_no_temporary = 3,     // its folder allows no temporary file; nothing was written
    replace_write_failed = 4,     // writing or flushing the temporary file failed; the file is untouched
    replace_rename_failed = 5,    // the final rename failed; the file is untouched
    replace_changed = 6,          // the file no longer held the expected bytes; the file is untouched
    replace_no_link = 7,          // no hard link could be made there; nothing was written
};

// The file a path names once symbolic links are followed (through chains of
// links, each relative to the folder of the link): that file is the one to
// replace, in its own folder, so that the link stays a link. A path that is no
// link comes back unchanged, also when nothing exists there yet.
std::string resolved_file_path(const std::string& path);

// The temporary file that replacing `file` (a resolved path) uses in this
// process: the same folder, named ".NAME.PID.gmtools-tmp" (PID this process's
// id), which no ROM chooser or project takes for the file itself, and which no
// other run shares. A replacement removes the leftovers of runs whose process
// is gone (and ".NAME.gmtools-tmp" of older versions), never a live run's.
std::string temporary_file_path(const std::string& file);

// ---- advisory lock ----
// One run at a time for a file that is read, changed and replaced: the lock
// is held on ".NAME.gmtools-lock" beside the file (links resolved), removed
// again on release. POSIX: flock; Windows: the file opened without sharing.
// The system releases it when the process ends, however it ends (on POSIX a
// killed run leaves the unlocked file, which the next run takes and removes).

enum lock_status {
    lock_taken = 0,
    lock_busy = 1,         // another run held it for the whole wait
    lock_unavailable = 2,  // the lock file could not be created or opened
};

struct file_lock {
    intptr_t handle = -1;
    std::string path;  // of the lock file, while held
    file_lock() = default;
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    ~file_lock();
};

std::string lock_file_path(const std::string& file);  // of a resolved path

// Takes the lock of the file at path, trying for up to wait_milliseconds.
lock_status take_file_lock(const std::string& path, unsigned wait_milliseconds, file_lock& lock);
void release_file_lock(file_lock& lock);

// True when the file at path is a regular file holding exactly bytes.
bool file_holds(const std::string& path, const std::vector<uint8_t>& bytes);

// What replacing path would meet before anything is written: replace_done
// when path (resolved) is a writable regular file or does not exist yet,
// replace_read_only or replace_not_regular otherwise. Writes nothing.
replace_status check_replaceable(const std::string& path);

// Replaces the content of path (links followed) with count bytes. A file that
// exists keeps its permission bits (and, where allowed, its owner); a new one
// gets the usual permissions of a new file. A leftover temporary file of an
// earlier, killed run is removed first. Returns a replace_status; on any
// failure the file is as it was and no temporary file is left. With
// expected_old, the file must still hold exactly those bytes just before the
// rename (someone else may have written it meanwhile), else replace_changed.
//
// Test hook, in builds with the tests only (GM_TESTS, never a release): when
// the environment variable GMTOOLS_TEST_STOP_BEFORE_WRITE is set (POSIX
// only), the process stops itself with SIGSTOP before each step that
// changes the disk (creating the temporary file, each block written, the flush,
// the permission change, the rename, the folder flush), so that a test can kill
// it at every such point. Unset, it does nothing.
replace_status replace_file_atomically(const std::string& path, const uint8_t* bytes, size_t count,
                                       const std::vector<uint8_t>* expected_old = nullptr);

// Several files replaced as one job: every temporary file is written and
// reaches the disk (one flush for all where the system allows) before the
// first rename, so a failure before the renames changes none of the files,
// and a kill leaves each file whole, old or new. Each path is checked as
// check_replaceable does first. replaced, when given, counts the renames
// done (a failing rename leaves the files before it replaced). The test hook
// of replace_file_atomically stops here too. On a failure, failed (when
// given) is the index of the file it concerns. Two paths that lead to one
// file are refused (replace_not_regular) before anything is written.
struct file_replacement {
    std::string path;
    const uint8_t* bytes = nullptr;
    size_t count = 0;
};
replace_status replace_files_atomically(const std::vector<file_replacement>& files, size_t* replaced,
                                        size_t* failed);

// Makes path (links followed) a second name of the file existing (links
// followed), as a whole: a hard link made under a temporary name, checked to
// hold exactly expected, flushed and renamed over path. No byte is copied, and
// since every replacement renames a new file over its name, the linked file is
// never written again. replace_no_link where the file system (or Windows)
// makes no such link, existing has other names already, or path and existing
// lie on different ones: the caller
// then writes a copy. The other statuses as for replace_file_atomically, with
// the same test hook.
replace_status link_file_atomically(const std::string& existing, const std::string& path,
                                    const std::vector<uint8_t>& expected);
