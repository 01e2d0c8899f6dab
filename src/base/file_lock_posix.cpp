#include "base/file_steps.h"
#include "base/files.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using file_steps::lock_retry_milliseconds;

void file_steps::close_lock(file_lock& lock)
{
    // Removed while still held, so that no run can take the name's old file
    // (take_file_lock checks that the file it locked still has the name).
    (void)unlink(lock.path.c_str());
    close(static_cast<int>(lock.handle));
}

lock_status file_steps::lock_until(const std::string& lock_path, std::chrono::steady_clock::time_point give_up,
                                  file_lock& lock)
{
    for (;;) {
        int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd < 0 && errno == EACCES)  // another user's lock file: flock needs no write access
            fd = open(lock_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return lock_unavailable;
        struct stat held;
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            close(fd);
            return lock_unavailable;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The run before may have removed the name after this open: then
            // the lock is on a file nobody else will open, and is tried anew.
            struct stat named;
            if (stat(lock_path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
                lock.handle = fd;
                lock.path = lock_path;
                return lock_taken;
            }
            close(fd);
            continue;
        }
        const int error = errno;
        close(fd);
        if (error != EWOULDBLOCK && error != EINTR)
            return lock_unavailable;
        if (std::chrono::steady_clock::now() >= give_up)
            return lock_busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(lock_retry_milliseconds));
    }
}
