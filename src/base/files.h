// Whole files at the edge of the core: reading one that must be a regular
// file, writing one, and telling whether two paths name the same file.
// Nothing here blocks on a FIFO or device, and nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What became of a file operation. The texts are file_status_text's (base/messages.h).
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

// The identity of the file at path (following links). Returns file_ok, or
// file_open_failed when nothing stands there (identity.known stays false).
file_status identify_file(const char* path, file_identity& identity);

// The kind of what stands at path (links followed), without opening it.
enum path_kind { path_absent = 0, path_regular = 1, path_folder = 2, path_other = 3 };
path_kind kind_of_path(const char* path);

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
