#include "base/files.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>

#include "base/windows_text.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Sizes the buffer; a size no buffer can have counts as no memory too.
file_status make_room(std::vector<uint8_t>& bytes, uint64_t size)
{
    if (size > bytes.max_size())
        return file_no_memory;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return file_no_memory;
    } catch (const std::length_error&) {
        return file_no_memory;
    }
    return file_ok;
}

// The size check and the read loop of both platforms: read_chunk(at, want)
// reads up to want bytes to at and gives how many, or 0 or less on a failure
// (or when the file shrank while being read). On any failure bytes is empty.
template <typename chunk_reader>
file_status read_sized(uint64_t length, uint64_t limit, std::vector<uint8_t>& bytes, chunk_reader read_chunk)
{
    if (length > limit)
        return file_over_limit;
    file_status room = make_room(bytes, length);
    if (room != file_ok)
        return room;
    uint64_t done = 0;
    while (done < length) {
        size_t want = static_cast<size_t>(length - done < (1u << 30) ? length - done : (1u << 30));
        int64_t got = read_chunk(bytes.data() + done, want);
        if (got <= 0) {
            bytes.clear();
            return file_read_failed;
        }
        done += static_cast<uint64_t>(got);
    }
    return file_ok;
}

}  // namespace

bool same_file(const file_identity& a, const file_identity& b)
{
    return a.known && b.known && a.device == b.device && a.index == b.index;
}

bool same_existing_file(const std::string& a, const std::string& b)
{
    file_identity first, second;
    if (identify_file(a.c_str(), first) != file_ok || identify_file(b.c_str(), second) != file_ok)
        return false;
#if defined(_WIN32)
    // Some file systems (FAT) give no file index: the full paths, case ignored.
    if (first.index == 0 || second.index == 0) {
        std::wstring wide_a, wide_b;
        wchar_t full_a[MAX_PATH], full_b[MAX_PATH];
        return utf16_from_utf8(a, wide_a) && utf16_from_utf8(b, wide_b) &&
               GetFullPathNameW(wide_a.c_str(), MAX_PATH, full_a, nullptr) != 0 &&
               GetFullPathNameW(wide_b.c_str(), MAX_PATH, full_b, nullptr) != 0 && lstrcmpiW(full_a, full_b) == 0;
    }
#endif
    return same_file(first, second);
}

#if defined(_WIN32)

namespace {

// Longest path the file calls take without the long-path prefix: MAX_PATH
// UTF-16 units with the terminating zero.
constexpr size_t longest_windows_path = MAX_PATH - 1;

// Paths are UTF-8 inside; the wide calls take them as UTF-16. A text that is
// not UTF-8 names no file: it comes back empty, which every call refuses.
std::wstring wide_path(const char* path)
{
    std::wstring wide;
    utf16_from_utf8(path, std::strlen(path), wide);
    return wide;
}

struct handle_closer {
    HANDLE handle;
    ~handle_closer()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

file_identity identity_of(HANDLE handle)
{
    file_identity identity;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        identity.device = info.dwVolumeSerialNumber;
        identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        identity.known = true;
    }
    return identity;
}

}  // namespace

bool path_too_long(const char* path)
{
    std::wstring wide;
    if (!utf16_from_utf8(path, std::strlen(path), wide))
        return std::strlen(path) > longest_windows_path;
    return wide.size() > longest_windows_path;
}

path_kind kind_of_path(const char* path)
{
    if (path_too_long(path))
        return path_absent;
    DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return path_absent;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return path_folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return path_other;
    return path_regular;
}

bool is_symbolic_link(const char* path)
{
    if (path_too_long(path))
        return false;
    DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string absolute_path(const std::string& path)
{
    std::wstring wide;
    if (path.empty() || !utf16_from_utf8(path, wide))
        return path;
    // The answer tells the size needed when the buffer is too small.
    std::vector<wchar_t> full(MAX_PATH);
    for (int tries = 0; tries < 4; ++tries) {
        DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size())
            return utf8_from_utf16(full.data(), length);
        full.resize(length);
    }
    return path;
}

file_status identify_file(const char* path, file_identity& identity)
{
    identity = file_identity{};
    if (path_too_long(path))
        return file_path_too_long;
    // No access asked: only the file's information. Backup semantics opens folders too.
    handle_closer file{CreateFileW(wide_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE)
        return file_open_failed;
    identity = identity_of(file.handle);
    return identity.known ? file_ok : file_open_failed;
}

file_status read_regular_file(const char* path, uint64_t limit, std::vector<uint8_t>& bytes,
                              file_identity* identity)
{
    bytes.clear();
    if (path_too_long(path))
        return file_path_too_long;
    // Folders and devices are told by their attributes before anything is opened.
    path_kind kind = kind_of_path(path);
    if (kind == path_folder || kind == path_other)
        return file_not_regular;
    handle_closer file{CreateFileW(wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILENAME_EXCED_RANGE ? file_path_too_long : file_open_failed;
    // Pipes, consoles and devices opened by a name like NUL or \\.\pipe\x.
    if (GetFileType(file.handle) != FILE_TYPE_DISK)
        return file_not_regular;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.handle, &size) || size.QuadPart < 0)
        return file_read_failed;
    file_status read = read_sized(static_cast<uint64_t>(size.QuadPart), limit, bytes, [&](uint8_t* at, size_t want) {
        DWORD got = 0;
        return ReadFile(file.handle, at, static_cast<DWORD>(want), &got, nullptr) ? int64_t{got} : int64_t{-1};
    });
    if (read != file_ok)
        return read;
    if (identity)
        *identity = identity_of(file.handle);
    return file_ok;
}

file_status write_regular_file(const char* path, const uint8_t* bytes, size_t count)
{
    if (path_too_long(path))
        return file_path_too_long;
    path_kind kind = kind_of_path(path);
    if (kind == path_folder || kind == path_other)
        return file_not_regular;
    // Opened without emptying it, so a device or pipe is refused untouched.
    HANDLE handle = CreateFileW(wide_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILENAME_EXCED_RANGE ? file_path_too_long : file_create_failed;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return file_not_regular;
    }
    bool written = SetEndOfFile(handle) != 0;  // empty: the position is 0
    size_t done = 0;
    while (written && done < count) {
        DWORD chunk = static_cast<DWORD>(count - done < (1u << 30) ? count - done : (1u << 30));
        DWORD put = 0;
        written = WriteFile(handle, bytes + done, chunk, &put, nullptr) && put == chunk;
        done += put;
    }
    bool closed = CloseHandle(handle) != 0;
    return written && closed ? file_ok : file_write_failed;
}

#else

namespace {

file_identity identity_of(const struct stat& info)
{
    file_identity identity;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.index = static_cast<uint64_t>(info.st_ino);
    identity.known = true;
    return identity;
}

// Why an open failed: something that is not a regular file (a socket gives
// ENXIO, a FIFO without reader ENXIO for writing), a path too long, or nothing usable.
file_status open_failure(const char* path, file_status otherwise)
{
    int error = errno;
    if (error == ENAMETOOLONG)
        return file_path_too_long;
    path_kind kind = kind_of_path(path);
    if (kind == path_folder || kind == path_other)
        return file_not_regular;
    return otherwise;
}

struct fd_closer {
    int fd;
    ~fd_closer()
    {
        if (fd >= 0)
            close(fd);
    }
};

}  // namespace

bool path_too_long(const char*) { return false; }

std::string absolute_path(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

path_kind kind_of_path(const char* path)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return errno == ELOOP ? path_other : path_absent;  // a loop of links is there, but no file
    if (S_ISREG(info.st_mode))
        return path_regular;
    if (S_ISDIR(info.st_mode))
        return path_folder;
    return path_other;
}

bool is_symbolic_link(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

file_status identify_file(const char* path, file_identity& identity)
{
    identity = file_identity{};
    struct stat info;
    if (stat(path, &info) != 0)
        return errno == ENAMETOOLONG ? file_path_too_long : file_open_failed;
    identity = identity_of(info);
    return file_ok;
}

file_status read_regular_file(const char* path, uint64_t limit, std::vector<uint8_t>& bytes,
                              file_identity* identity)
{
    bytes.clear();
    // Non-blocking, so a FIFO without writer opens at once instead of waiting;
    // what was opened is then checked on the descriptor itself.
    fd_closer file{open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0)
        return open_failure(path, file_open_failed);
    struct stat info;
    if (fstat(file.fd, &info) != 0)
        return file_read_failed;
    if (!S_ISREG(info.st_mode))
        return file_not_regular;
    file_status read = read_sized(static_cast<uint64_t>(info.st_size), limit, bytes, [&](uint8_t* at, size_t want) {
        for (;;) {
            ssize_t got = ::read(file.fd, at, want);
            if (got >= 0 || errno != EINTR)
                return static_cast<int64_t>(got);
        }
    });
    if (read != file_ok)
        return read;
    if (identity)
        *identity = identity_of(info);
    return file_ok;
}

file_status write_regular_file(const char* path, const uint8_t* bytes, size_t count)
{
    // Not emptied at the open: a FIFO or device is refused untouched, and a
    // FIFO without reader fails at once instead of waiting for one.
    fd_closer file{open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666)};
    if (file.fd < 0)
        return open_failure(path, file_create_failed);
    struct stat info;
    if (fstat(file.fd, &info) != 0)
        return file_create_failed;
    if (!S_ISREG(info.st_mode))
        return file_not_regular;
    int flags = fcntl(file.fd, F_GETFL);
    if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ftruncate(file.fd, 0) != 0)
        return file_create_failed;
    size_t done = 0;
    while (done < count) {
        ssize_t put = write(file.fd, bytes + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return file_write_failed;
        done += static_cast<size_t>(put);
    }
    int fd = file.fd;
    file.fd = -1;
    return close(fd) == 0 ? file_ok : file_write_failed;
}

#endif
