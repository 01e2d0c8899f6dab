#include "base/file_steps.h"
#include "base/files.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using file_steps::remove_leftovers;
using file_steps::stop_for_test;

replace_status link_file_atomically(const std::string& existing, const std::string& path,
                                    const std::vector<uint8_t>& expected)
{
    replace_status checked = check_replaceable(path);
    if (checked != replace_done)
        return checked;
    const std::string source = resolved_file_path(existing);
    const std::string file = resolved_file_path(path);
    const std::string temporary = temporary_file_path(file);
    stop_for_test();
    remove_leftovers(file);
    if (link(source.c_str(), temporary.c_str()) != 0)
        return replace_no_link;
    struct stat made, named;
    if (lstat(temporary.c_str(), &made) != 0 || !S_ISREG(made.st_mode) || made.st_nlink != 2 ||
        (lstat(file.c_str(), &named) == 0 && made.st_dev == named.st_dev && made.st_ino == named.st_ino)) {
        // Renaming a file over another name of itself would leave both names;
        // a file with names of its own elsewhere may be written there, so it
        // is copied.
        unlink(temporary.c_str());
        return replace_no_link;
    }
    if (!file_holds(temporary, expected)) {
        unlink(temporary.c_str());
        return replace_changed;
    }
    // Its bytes may never have been flushed by whoever wrote them.
    stop_for_test();
    int fd = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool flushed = fd >= 0 && (fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP);
    if (fd >= 0)
        flushed = close(fd) == 0 && flushed;
    if (!flushed) {
        unlink(temporary.c_str());
        return replace_write_failed;
    }
    stop_for_test();
    return file_steps::rename_into_place(temporary, file);
}
