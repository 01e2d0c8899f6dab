/*
 * Takes and releases a lock file beside the file it guards, leaving the system calls to lock_until
 * and close_lock; a handle of -1 marks a lock that is not held.
 */
#include "base/file_steps.h"
#include "base/files.h"

#include <chrono>

file_lock::~file_lock() { release_file_lock(*this); }

void release_file_lock(file_lock& lock)
{
    if (lock.handle == -1)
        return;
    file_steps::close_lock(lock);
    lock.handle = -1;
    lock.path.clear();
}

lock_status take_file_lock(const std::string& path, unsigned wait_milliseconds, file_lock& lock)
{
    release_file_lock(lock);
    // Links are followed first, so a link and its target contend for one lock.
    const std::string lock_path = lock_file_path(resolved_file_path(path));
    return file_steps::lock_until(
        lock_path, std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_milliseconds), lock);
}

std::string lock_file_path(const std::string& file)
{
    size_t start = file_steps::name_start(file);
    return file.substr(0, start) + "." + file.substr(start) + file_steps::lock_suffix;
}
