#include "base/file_steps.h"
#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_steps {

unsigned long this_process_id()
{
    return static_cast<unsigned long>(getpid());
}

bool process_is_gone(unsigned long id)
{
    if (id == this_process_id())
        return true;  // ours: this process replaces one file at a time, so it is no live run's
    if (id > static_cast<unsigned long>(INT32_MAX))
        return true;
    return kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

// Only builds with the tests (GM_TESTS) carry the hook; the programs a
// release ships never look at the variable.
#if defined(GM_TEST_STOP_HOOK)
void stop_for_test()
{
    if (std::getenv("GMTOOLS_TEST_STOP_BEFORE_WRITE") != nullptr)
        std::raise(SIGSTOP);
}
#else
void stop_for_test() {}
#endif

std::string openable_folder_of(const std::string& file)
{
    size_t start = name_start(file);
    return start == 0 ? std::string(".") : file.substr(0, start);
}

// The rename is in the folder's own record; without this a power loss could
// bring back the old name's file.
void flush_folder(const std::string& file)
{
    int folder = open(openable_folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    (void)fsync(folder);
    close(folder);
}

bool write_all(int fd, const uint8_t* bytes, size_t count)
{
    size_t done = 0;
    while (done < count) {
        stop_for_test();
        size_t block = std::min(block_size, count - done);
        ssize_t wrote = write(fd, bytes + done, block);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

replace_status write_temporary(const std::string& file, const std::string& temporary, const uint8_t* bytes,
                               size_t count, bool flush)
{
    struct stat old;
    bool existed = stat(file.c_str(), &old) == 0;
    stop_for_test();
    // A leftover of this run's own is removed, never opened (the callers
    // removed those of killed runs).
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT)
        return replace_no_temporary;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, existed ? 0600 : 0666);
    if (fd < 0)
        return replace_no_temporary;
    bool written = write_all(fd, bytes, count);
    if (written && existed) {
        stop_for_test();
        // The owner first: a change of owner may clear set-id bits that the mode then restores.
        (void)!fchown(fd, old.st_uid, old.st_gid);
        written = fchmod(fd, old.st_mode & 07777) == 0;
    }
    if (written && flush) {
        stop_for_test();
        written = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    }
    written = close(fd) == 0 && written;
    if (!written) {
        unlink(temporary.c_str());
        return replace_write_failed;
    }
    return replace_done;
}

replace_status rename_into_place(const std::string& temporary, const std::string& file)
{
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return replace_rename_failed;
    }
    stop_for_test();
    flush_folder(file);
    return replace_done;
}

namespace {

// The names of files whose leftover name may be: ".NAME.gmtools-tmp" or
// ".NAME.PID.gmtools-tmp" give NAME, or NAME.PID when the file's name ends so.
void leftover_owners(const std::string& name, const std::set<std::string>& file_names,
                     std::vector<const std::string*>& owners)
{
    owners.clear();
    const size_t suffix_size = sizeof temporary_suffix - 1;
    if (name.size() < 1 + suffix_size || name[0] != '.' ||
        name.compare(name.size() - suffix_size, suffix_size, temporary_suffix) != 0)
        return;
    const std::string rest = name.substr(1, name.size() - 1 - suffix_size);
    auto whole = file_names.find(rest);
    if (whole != file_names.end())
        owners.push_back(&*whole);
    size_t dot = rest.rfind('.');
    if (dot != std::string::npos) {
        auto before = file_names.find(rest.substr(0, dot));
        if (before != file_names.end())
            owners.push_back(&*before);
    }
}

}  // namespace

void remove_leftovers(const std::vector<std::string>& files)
{
    std::map<std::string, std::set<std::string>> by_folder;
    for (const std::string& file : files) {
        const size_t start = name_start(file);
        by_folder[file.substr(0, start)].insert(file.substr(start));
    }
    for (const auto& [folder, file_names] : by_folder) {
        DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
        if (listing == nullptr)
            continue;
        std::vector<std::string> removable;
        std::vector<const std::string*> owners;
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            leftover_owners(name, file_names, owners);
            for (const std::string* owner : owners)
                if (is_removable_leftover(name, *owner)) {
                    removable.push_back(name);
                    break;
                }
        }
        closedir(listing);
        // Removed, never opened: a leftover might even be a link someone put there.
        for (const std::string& name : removable)
            (void)unlink((folder + name).c_str());
    }
}

void remove_leftovers(const std::string& file) { remove_leftovers(std::vector<std::string>{file}); }

}  // namespace file_steps

using file_steps::flush_folder;
using file_steps::name_start;
using file_steps::openable_folder_of;
using file_steps::remove_leftovers;
using file_steps::stop_for_test;
using file_steps::write_temporary;

namespace {

constexpr int longest_link_chain = 40;  // what the kernel follows, too

bool read_link(const std::string& path, std::string& target)
{
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t got = readlink(path.c_str(), buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (static_cast<size_t>(got) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(got));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Just before the rename: the file still holds what the caller read.
bool still_expected(const std::string& file, const std::vector<uint8_t>* expected_old)
{
    return expected_old == nullptr || file_holds(file, *expected_old);
}

}  // namespace

std::string resolved_file_path(const std::string& path)
{
    std::string resolved = path;
    for (int hops = 0; hops < longest_link_chain; ++hops) {
        struct stat info;
        if (lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        std::string target;
        if (!read_link(resolved, target) || target.empty())
            break;
        resolved = target[0] == '/' ? target : resolved.substr(0, name_start(resolved)) + target;
    }
    return resolved;
}

replace_status check_replaceable(const std::string& path)
{
    std::string file = resolved_file_path(path);
    struct stat info;
    if (stat(file.c_str(), &info) != 0) {
        if (errno == ELOOP)
            return replace_not_regular;
    } else {
        if (!S_ISREG(info.st_mode))
            return replace_not_regular;
        // No write bit at all means "protect this file" (chmod 444), also
        // for root, whom access() lets write anything.
        if ((info.st_mode & 0222) == 0 || access(file.c_str(), W_OK) != 0)
            return replace_read_only;
    }
    if (access(openable_folder_of(file).c_str(), W_OK | X_OK) != 0)
        return replace_no_temporary;
    return replace_done;
}

replace_status file_steps::replace_checked_file(const std::string& path, const uint8_t* bytes, size_t count,
                                                const std::vector<uint8_t>* expected_old)
{
    std::string file = resolved_file_path(path);
    std::string temporary = temporary_file_path(file);
    remove_leftovers(file);
    replace_status written = write_temporary(file, temporary, bytes, count, true);
    if (written != replace_done)
        return written;
    stop_for_test();
    if (!still_expected(file, expected_old)) {
        unlink(temporary.c_str());
        return replace_changed;
    }
    return file_steps::rename_into_place(temporary, file);
}

