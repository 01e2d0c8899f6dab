#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include "base/windows_text.h"
#else
#include <csignal>
#include <fcntl.h>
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

#else

void stop_for_test()
{
    if (std::getenv("GMTOOLS_TEST_STOP_BEFORE_WRITE") != nullptr)
        std::raise(SIGSTOP);
}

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

#endif

}  // namespace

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
    return file.substr(0, start) + "." + file.substr(start) + ".gmtools-tmp";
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

replace_status replace_file_atomically(const std::string& path, const uint8_t* bytes, size_t count)
{
    replace_status checked = check_replaceable(path);
    if (checked != replace_done)
        return checked;
#if defined(_WIN32)
    std::string temporary = temporary_file_path(path);
    std::wstring wide_temporary = wide(temporary);
    DWORD existing = GetFileAttributesW(wide(path).c_str());
    DWORD leftover = GetFileAttributesW(wide_temporary.c_str());
    if (leftover != INVALID_FILE_ATTRIBUTES) {
        if (leftover & FILE_ATTRIBUTE_DIRECTORY)
            return replace_no_temporary;
        SetFileAttributesW(wide_temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(wide_temporary.c_str());
    }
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
    // A leftover of a killed run is removed, never opened: it might even be a
    // link someone put there.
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
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return replace_rename_failed;
    }
    stop_for_test();
    flush_folder(file);
    return replace_done;
#endif
}
