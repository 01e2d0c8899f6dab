#include "base/file_steps.h"
#include "base/files.h"

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

#include "base/windows_text.h"

namespace {

// The wide calls take the UTF-8 path as UTF-16; one that is not UTF-8 comes
// back empty, which every call refuses.
std::wstring wide_path(const std::string& path)
{
    std::wstring out;
    utf16_from_utf8(path, out);
    return out;
}

// Just before the rename: the file still holds what the caller read.
bool still_expected(const std::string& file, const std::vector<uint8_t>* expected_old)
{
    return expected_old == nullptr || file_holds(file, *expected_old);
}

}  // namespace

namespace file_steps {

unsigned long this_process_id()
{
    return GetCurrentProcessId();
}

bool process_is_gone(unsigned long id)
{
    if (id == this_process_id())
        return true;  // ours: this process replaces one file at a time, so it is no live run's
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

void remove_leftovers(const std::string& file)
{
    const size_t start = name_start(file);
    const std::string folder = file.substr(0, start);
    const std::string file_name = file.substr(start);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide_path(folder + "." + file_name + "*" + temporary_suffix).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::string name = utf8_from_utf16(std::wstring(found.cFileName));
        if (!is_removable_leftover(name, file_name))
            continue;
        const std::wstring leftover = wide_path(folder + name);
        SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(leftover.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The system matches each file's pattern itself.
void remove_leftovers(const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        remove_leftovers(file);
}

}  // namespace file_steps

using file_steps::block_size;
using file_steps::remove_leftovers;

std::string resolved_file_path(const std::string& path)
{
    return path;  // links are not followed by hand here
}

replace_status check_replaceable(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return replace_done;  // a new file; creating the temporary one tells whether the folder takes it
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return replace_not_regular;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return replace_read_only;
    return replace_done;
}

replace_status file_steps::replace_checked_file(const std::string& path, const uint8_t* bytes, size_t count,
                                                const std::vector<uint8_t>* expected_old)
{
    std::string temporary = temporary_file_path(path);
    const std::wstring wide_temporary = wide_path(temporary);
    DWORD existing = GetFileAttributesW(wide_path(path).c_str());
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
    if (!MoveFileExW(wide_temporary.c_str(), wide_path(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(wide_temporary.c_str());
        return replace_rename_failed;
    }
    return replace_done;
}

