#include "base/files.h"

#include "base/file_steps.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include "base/windows_text.h"
#else
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Blocks of the temporary file's write: small enough that the test hook finds
// many points to stop at, large enough to cost nothing.
constexpr size_t block_size = 64 * 1024;

// Where the last component of path starts.
size_t name_start(const std::string& path)
{
#if defined(_WIN32)
    size_t at = path.find_last_of("\\/:");
#else
    size_t at = path.find_last_of('/');
#endif
    return at == std::string::npos ? 0 : at + 1;
}

#if defined(_WIN32)

// The wide calls take the UTF-8 path as UTF-16; one that is not UTF-8 comes
// back empty, which every call refuses.
std::wstring wide(const std::string& path)
{
    std::wstring out;
    utf16_from_utf8(path, out);
    return out;
}

#endif

constexpr const char temporary_suffix[] = ".gmtools-tmp";
constexpr const char lock_suffix[] = ".gmtools-lock";

// Another try at a busy lock after this long.
constexpr unsigned lock_retry_milliseconds = 50;

unsigned long this_process_id()
{
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

bool process_is_gone(unsigned long id)
{
    if (id == this_process_id())
        return true;  // ours: this process replaces one file at a time, so it is no live run's
#if defined(_WIN32)
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    if (id > static_cast<unsigned long>(INT32_MAX))
        return true;
    return kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
#endif
}

// Whether name (no folder) is a temporary file of replacing the file named
// file_name that may be removed now: the name of an older version, or one
// whose process is gone.
bool is_removable_leftover(const std::string& name, const std::string& file_name)
{
    const std::string prefix = "." + file_name;
    const size_t suffix_size = sizeof temporary_suffix - 1;
    if (name.size() < prefix.size() + suffix_size || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix_size, suffix_size, temporary_suffix) != 0)
        return false;
    std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix_size);
    if (middle.empty())
        return true;
    if (middle.size() < 2 || middle.size() > 11 || middle[0] != '.')
        return false;
    unsigned long id = 0;
    for (size_t i = 1; i < middle.size(); ++i) {
        if (middle[i] < '0' || middle[i] > '9')
            return false;
        id = id * 10 + static_cast<unsigned long>(middle[i] - '0');
    }
    return process_is_gone(id);
}

#if !defined(_WIN32)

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

using file_steps::flush_folder;
using file_steps::folder_of;
using file_steps::stop_for_test;
using file_steps::write_all;

#endif

}  // namespace

#if !defined(_WIN32)
namespace file_steps {

// Only builds with the tests (GM_TESTS) carry the hook; the programs a
// release ships never look at the variable.
void stop_for_test()
{
#if defined(GM_TEST_STOP_HOOK)
    if (std::getenv("GMTOOLS_TEST_STOP_BEFORE_WRITE") != nullptr)
        std::raise(SIGSTOP);
#endif
}

std::string folder_of(const std::string& file)
{
    size_t start = name_start(file);
    return start == 0 ? std::string(".") : file.substr(0, start);
}

// The rename is in the folder's own record; without this a power loss could
// bring back the old name's file.
void flush_folder(const std::string& file)
{
    int folder = open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

}  // namespace file_steps
#endif

std::string resolved_file_path(const std::string& path)
{
#if defined(_WIN32)
    return path;
#else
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
#endif
}

std::string temporary_file_path(const std::string& file)
{
    size_t start = name_start(file);
    return file.substr(0, start) + "." + file.substr(start) + "." + std::to_string(this_process_id()) +
           temporary_suffix;
}

std::string lock_file_path(const std::string& file)
{
    size_t start = name_start(file);
    return file.substr(0, start) + "." + file.substr(start) + lock_suffix;
}

namespace {

#if !defined(_WIN32)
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
#endif

// Removes what killed runs left of replacing each of files (resolved paths),
// reading each folder once however many of the files lie there (a folder of
// thousands of files is otherwise read once a file); what cannot be removed
// stays, as it is no obstacle to this run's own names.
void remove_leftovers(const std::vector<std::string>& files)
{
    std::map<std::string, std::set<std::string>> by_folder;
    for (const std::string& file : files) {
        const size_t start = name_start(file);
        by_folder[file.substr(0, start)].insert(file.substr(start));
    }
    for (const auto& [folder, file_names] : by_folder) {
#if defined(_WIN32)
        // The system matches the pattern itself.
        for (const std::string& file_name : file_names) {
            WIN32_FIND_DATAW found;
            HANDLE search =
                FindFirstFileW(wide(folder + "." + file_name + "*" + temporary_suffix).c_str(), &found);
            if (search == INVALID_HANDLE_VALUE)
                continue;
            do {
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    continue;
                const std::string name = utf8_from_utf16(std::wstring(found.cFileName));
                if (!is_removable_leftover(name, file_name))
                    continue;
                const std::wstring leftover = wide(folder + name);
                SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(leftover.c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
#else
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
#endif
    }
}

void remove_leftovers(const std::string& file) { remove_leftovers(std::vector<std::string>{file}); }

// Just before the rename: the file still holds what the caller read.
bool still_expected(const std::string& file, const std::vector<uint8_t>* expected_old)
{
    return expected_old == nullptr || file_holds(file, *expected_old);
}

}  // namespace

file_lock::~file_lock() { release_file_lock(*this); }

void release_file_lock(file_lock& lock)
{
    if (lock.handle == -1)
        return;
#if defined(_WIN32)
    CloseHandle(reinterpret_cast<HANDLE>(lock.handle));  // deletes the lock file, too
#else
    // Removed while still held, so that no run can take the name's old file
    // (take_file_lock checks that the file it locked still has the name).
    (void)unlink(lock.path.c_str());
    close(static_cast<int>(lock.handle));
#endif
    lock.handle = -1;
    lock.path.clear();
}

lock_status take_file_lock(const std::string& path, unsigned wait_milliseconds, file_lock& lock)
{
    release_file_lock(lock);
    const std::string lock_path = lock_file_path(resolved_file_path(path));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_milliseconds);
#if defined(_WIN32)
    for (;;) {
        // No sharing at all: a second open fails until this handle is closed,
        // which the system does when the process dies (and deletes the file).
        HANDLE file = CreateFileW(wide(lock_path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            lock.handle = reinterpret_cast<intptr_t>(file);
            lock.path = lock_path;
            return lock_taken;
        }
        DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION && error != ERROR_ACCESS_DENIED)
            return lock_unavailable;
        if (std::chrono::steady_clock::now() >= give_up)
            return error == ERROR_ACCESS_DENIED ? lock_unavailable : lock_busy;
        Sleep(lock_retry_milliseconds);
    }
#else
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
#endif
}

bool file_holds(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> now;
    return read_regular_file(path.c_str(), bytes.size(), now) == file_ok && now == bytes;
}

replace_status check_replaceable(const std::string& path)
{
#if defined(_WIN32)
    DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return replace_done;  // a new file; creating the temporary one tells whether the folder takes it
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return replace_not_regular;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return replace_read_only;
    return replace_done;
#else
    std::string file = resolved_file_path(path);
    struct stat info;
    if (stat(file.c_str(), &info) != 0) {
        if (errno == ELOOP)
            return replace_not_regular;
    } else {
        if (!S_ISREG(info.st_mode))
            return replace_not_regular;
        if (access(file.c_str(), W_OK) != 0)
            return replace_read_only;
    }
    if (access(folder_of(file).c_str(), W_OK | X_OK) != 0)
        return replace_no_temporary;
    return replace_done;
#endif
}

replace_status replace_file_atomically(const std::string& path, const uint8_t* bytes, size_t count,
                                       const std::vector<uint8_t>* expected_old)
{
    replace_status checked = check_replaceable(path);
    if (checked != replace_done)
        return checked;
#if defined(_WIN32)
    std::string temporary = temporary_file_path(path);
    const std::wstring wide_temporary = wide(temporary);
    DWORD existing = GetFileAttributesW(wide(path).c_str());
    remove_leftovers(path);
    HANDLE file = CreateFileW(wide_temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return replace_no_temporary;
    bool written = true;
    for (size_t done = 0; written && done < count;) {
        DWORD block = static_cast<DWORD>(std::min(block_size, count - done));
        DWORD wrote = 0;
        written = WriteFile(file, bytes + done, block, &wrote, nullptr) && wrote == block;
        done += wrote;
    }
    written = written && FlushFileBuffers(file);
    written = CloseHandle(file) && written;
    if (written && existing != INVALID_FILE_ATTRIBUTES) {
        // The attributes the old file carried (hidden, archive...) carry over.
        DWORD kept = existing & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        SetFileAttributesW(wide_temporary.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
    }
    if (!written) {
        DeleteFileW(wide_temporary.c_str());
        return replace_write_failed;
    }
    if (!still_expected(path, expected_old)) {
        DeleteFileW(wide_temporary.c_str());
        return replace_changed;
    }
    if (!MoveFileExW(wide_temporary.c_str(), wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(wide_temporary.c_str());
        return replace_rename_failed;
    }
    return replace_done;
#else
    std::string file = resolved_file_path(path);
    std::string temporary = temporary_file_path(file);
    struct stat old;
    bool existed = stat(file.c_str(), &old) == 0;

    stop_for_test();
    remove_leftovers(file);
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
    if (written) {
        stop_for_test();
        written = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    }
    written = close(fd) == 0 && written;
    if (!written) {
        unlink(temporary.c_str());
        return replace_write_failed;
    }
    stop_for_test();
    if (!still_expected(file, expected_old)) {
        unlink(temporary.c_str());
        return replace_changed;
    }
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return replace_rename_failed;
    }
    stop_for_test();
    flush_folder(file);
    return replace_done;
#endif
}

void remove_replacement_leftovers(const std::vector<std::string>& files) { remove_leftovers(files); }

replace_status link_file_atomically(const std::string& existing, const std::string& path,
                                    const std::vector<uint8_t>& expected)
{
#if defined(_WIN32)
    (void)existing;
    (void)path;
    (void)expected;
    return replace_no_link;
#else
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
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return replace_rename_failed;
    }
    stop_for_test();
    flush_folder(file);
    return replace_done;
#endif
}
