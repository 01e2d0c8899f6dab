#include "base/file_steps.h"
#include "base/files.h"

#include <cerrno>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace {

using file_steps::flush_folder;
using file_steps::openable_folder_of;
using file_steps::stop_for_test;
using file_steps::write_temporary;

#if defined(__linux__)
// One flush of the whole file system that holds file.
bool flush_file_system(const std::string& file)
{
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool flushed = syncfs(fd) == 0;
    close(fd);
    return flushed;
}
#else
bool flush_file_system(const std::string&) { return false; }  // no such call: each file is flushed
#endif

// Every temporary file reaches the disk: one flush of the file system where
// the system has it, otherwise one a file.
bool flush_all(const std::vector<std::string>& temporaries)
{
    stop_for_test();
    if (!temporaries.empty() && flush_file_system(temporaries.front()))
        return true;
    for (const std::string& temporary : temporaries) {
        int fd = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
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
    // The leftovers of killed runs of every file, each folder read once.
    file_steps::remove_leftovers(targets);
    auto remove_temporaries = [&](size_t count) {
        for (size_t i = 0; i < count; ++i)
            unlink(temporaries[i].c_str());
    };
    for (size_t i = 0; i < files.size(); ++i) {
        replace_status written = write_temporary(targets[i], temporaries[i], files[i].bytes, files[i].count, false);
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
        folders.insert(openable_folder_of(targets[i]));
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
