// Replacing a file's whole content so that, at every moment, the file holds
// either its old bytes or the complete new ones: the new bytes go to a
// temporary file beside it, reach the disk, and take the file's name in one
// rename. A kill, a crash or a power loss can leave only the temporary file
// behind, which has a name of its own and is removed by the next replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum replace_status {
    replace_done = 0,
    replace_read_only = 1,        // the file exists and may not be written
    replace_not_regular = 2,      // the path names a folder, a device, a FIFO...
    replace_no_temporary = 3,     // its folder allows no temporary file; nothing was written
    replace_write_failed = 4,     // writing or flushing the temporary file failed; the file is untouched
    replace_rename_failed = 5,    // the final rename failed; the file is untouched
};

// The file a path names once symbolic links are followed (through chains of
// links, each relative to the folder of the link): that file is the one to
// replace, in its own folder, so that the link stays a link. A path that is no
// link comes back unchanged, also when nothing exists there yet.
std::string resolved_file_path(const std::string& path);

// The temporary file that replacing `file` (a resolved path) uses: the same
// folder, named ".NAME.gmtools-tmp", which no ROM chooser or project takes for
// the file itself.
std::string temporary_file_path(const std::string& file);

// What replacing path would meet before anything is written: replace_done
// when path (resolved) is a writable regular file or does not exist yet,
// replace_read_only or replace_not_regular otherwise. Writes nothing.
int check_replaceable(const std::string& path);

// Replaces the content of path (links followed) with count bytes. A file that
// exists keeps its permission bits (and, where allowed, its owner); a new one
// gets the usual permissions of a new file. A leftover temporary file of an
// earlier, killed run is removed first. Returns a replace_status; on any
// failure the file is as it was and no temporary file is left.
//
// Test hook: when the environment variable GMTOOLS_TEST_STOP_BEFORE_WRITE is
// set (POSIX only), the process stops itself with SIGSTOP before each step that
// changes the disk (creating the temporary file, each block written, the flush,
// the permission change, the rename, the folder flush), so that a test can kill
// it at every such point. Unset, it does nothing.
int replace_file_atomically(const std::string& path, const uint8_t* bytes, size_t count);

// True when both paths name one existing file (links followed): the same
// device and inode on POSIX, the same volume and file index on Windows.
// False when either does not exist.
bool same_existing_file(const std::string& a, const std::string& b);

// What a path names, found without opening it (so a FIFO never blocks):
// nothing (or nothing that can be reached), a regular file (links followed),
// or anything else.
enum path_kind_status { path_missing = 0, path_regular = 1, path_other = 2 };
int path_kind(const std::string& path);
