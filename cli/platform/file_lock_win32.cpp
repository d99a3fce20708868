// SPDX-License-Identifier: MIT
// File locks on Windows: LockFileEx on the first byte of the lock file,
// which Windows releases when the handle closes, also when the process is
// ended. The lock file is a file of its own, never a reparse point.
#include <windows.h>

#include "cli/common/printable.h"
#include "cli/platform/file_lock.h"
#include "cli/platform/wide_text_win32.h"

namespace mirrowen_cli {

bool FileLock::OpenLockFile(const std::string& path, std::intptr_t* file, std::string* error) {
    // The name itself, never what a link or another reparse point at it
    // leads to (which OPEN_ALWAYS would make wherever that is), and only a
    // file on a disk: not a device or a pipe.
    const std::wstring wide = WideFromUtf8(path);
    const HANDLE handle =
        wide.empty() ? INVALID_HANDLE_VALUE
                     : CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const std::string failed = "cannot open the lock file " + Quoted(path) + ": ";
    if (handle == INVALID_HANDLE_VALUE) {
        *error = failed + SystemMessage(wide.empty() ? ERROR_INVALID_NAME : GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool onDisk =
        GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
    const DWORD notFile = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    if (!onDisk || (info.dwFileAttributes & notFile) != 0) {
        CloseHandle(handle);
        *error = failed + (onDisk && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                               ? "it is a link (a reparse point)"
                               : "it is not a regular file");
        return false;
    }
    *file = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

FileLock::Attempt FileLock::TryLock(std::intptr_t file, const std::string& path,
                                    std::string* error) {
    // The zeroed structure sets offset 0; the byte need not exist, so an empty lock file works.
    OVERLAPPED at = {};
    if (LockFileEx(reinterpret_cast<HANDLE>(file),
                   LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return Attempt::kLocked;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
        return Attempt::kHeld;
    }
    *error = "cannot lock " + Quoted(path) + ": " + SystemMessage(code);
    return Attempt::kFailed;
}

void FileLock::CloseLockFile(std::intptr_t file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

}  // namespace mirrowen_cli
