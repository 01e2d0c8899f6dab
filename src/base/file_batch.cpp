#include "base/files.h"

#include "base/file_steps.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(_WIN32)

// One file at a time: each is flushed and moved into place by the system's own call.
replace_status replace_files_atomically(const std::vector<file_replacement>& files, size_t* replaced,
                                        size_t* failed)
{
    if (replaced)
        *replaced = 0;
    // A failure at index i ends the loop with files 0 to i - 1 already replaced.
    for (size_t i = 0; i < files.size(); ++i) {
        const file_replacement& file = files[i];
        replace_status status = replace_file_atomically(file.path, file.bytes, file.count);
        if (status != replace_done) {
            if (failed)
                *failed = i;
            return status;
        }
        if (replaced)
            ++*replaced;
    }
    return replace_done;
}

#else

namespace {

using file_steps::flush_folder;
using file_steps::folder_of;
using file_steps::stop_for_test;
using file_steps::write_all;

// Writes the temporary file of one replacement whole, with the old file's
// owner and mode. Returns replace_done, or the failure (no temporary left).
replace_status write_temporary(const std::string& file, const std::string& temporary, const uint8_t* bytes,
                               size_t count)
{
    struct stat old;
    bool existed = stat(file.c_str(), &old) == 0;
    stop_for_test();
    // A leftover of this run's own is removed, never opened (those of killed
    // runs went before the batch, one reading of each folder for all files).
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT)
        return replace_no_temporary;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, existed ? 0600 : 0666);
    if (fd < 0)
        return replace_no_temporary;
    bool written = write_all(fd, bytes, count);
    if (written && existed) {
        stop_for_test();
        (void)!fchown(fd, old.st_uid, old.st_gid);
        written = fchmod(fd, old.st_mode & 07777) == 0;
    }
    written = close(fd) == 0 && written;
    if (!written) {
        unlink(temporary.c_str());
        return replace_write_failed;
    }
    return replace_done;
}

// Every temporary file reaches the disk: one flush of the file system where
// the system has it, otherwise one a file.
bool flush_all(const std::vector<std::string>& temporaries)
{
    stop_for_test();
#if defined(__linux__)
    if (!temporaries.empty()) {
        int fd = open(temporaries.front().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            bool flushed = syncfs(fd) == 0;
            close(fd);
            if (flushed)
                return true;
        }
    }
#endif
    for (const std::string& temporary : temporaries) {
        int fd = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // EINVAL and ENOTSUP mean that this kind of file cannot be flushed, which is no write
        // error.
        bool flushed = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
        close(fd);
        if (!flushed)
            return false;
    }
    return true;
}

}  // namespace

replace_status replace_files_atomically(const std::vector<file_replacement>& files, size_t* replaced,
                                        size_t* failed)
{
    if (replaced)
        *replaced = 0;
    auto fail = [&](size_t index, replace_status status) {
        if (failed)
            *failed = index;
        return status;
    };
    std::vector<std::string> targets, temporaries;
    std::set<std::string> seen;
    for (size_t i = 0; i < files.size(); ++i) {
        replace_status checked = check_replaceable(files[i].path);
        if (checked != replace_done)
            return fail(i, checked);
        targets.push_back(resolved_file_path(files[i].path));
        temporaries.push_back(temporary_file_path(targets.back()));
        if (!seen.insert(targets.back()).second)
            return fail(i, replace_not_regular);
    }
    remove_replacement_leftovers(targets);
    auto remove_temporaries = [&](size_t count) {
        for (size_t i = 0; i < count; ++i)
            unlink(temporaries[i].c_str());
    };
    for (size_t i = 0; i < files.size(); ++i) {
        replace_status written = write_temporary(targets[i], temporaries[i], files[i].bytes, files[i].count);
        if (written != replace_done) {
            remove_temporaries(i);
            return fail(i, written);
        }
    }
    if (!flush_all(temporaries)) {
        remove_temporaries(files.size());
        return fail(0, replace_write_failed);
    }
    std::set<std::string> folders;
    for (size_t i = 0; i < files.size(); ++i) {
        stop_for_test();
        if (rename(temporaries[i].c_str(), targets[i].c_str()) != 0) {
            for (size_t k = i; k < files.size(); ++k)
                unlink(temporaries[k].c_str());
            return fail(i, replace_rename_failed);
        }
        folders.insert(folder_of(targets[i]));
        if (replaced)
            ++*replaced;
    }
    // The renames are in the folders' own records.
    for (const std::string& folder : folders) {
        stop_for_test();
        flush_folder(folder);  // a folder's name is its own folder
    }
    return replace_done;
}

#endif
