#include "base/file_steps.h"
#include "base/files.h"

#include <chrono>

#include <windows.h>

#include "base/windows_text.h"

using file_steps::lock_retry_milliseconds;

namespace {

std::wstring wide_path(const std::string& path)
{
    std::wstring out;
    utf16_from_utf8(path, out);
    return out;
}

}  // namespace

void file_steps::close_lock(file_lock& lock)
{
    CloseHandle(reinterpret_cast<HANDLE>(lock.handle));  // deletes the lock file, too
}

lock_status file_steps::lock_until(const std::string& lock_path, std::chrono::steady_clock::time_point give_up,
                                  file_lock& lock)
{
    for (;;) {
        // No sharing at all: a second open fails until this handle is closed,
        // which the system does when the process dies (and deletes the file).
        HANDLE file = CreateFileW(wide_path(lock_path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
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
}
