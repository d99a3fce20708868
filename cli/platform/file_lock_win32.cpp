// SPDX-License-Identifier: MIT
// File locks on Windows: LockFileEx on the first byte of the lock file,
// which Windows releases when the handle closes, also when the process is
// ended. Waiting polls a lock that fails at once, so that the wait has an
// end.
#include <windows.h>

#include <algorithm>

#include "cli/common/printable.h"
#include "cli/platform/file_lock.h"
#include "cli/platform/wide_text_win32.h"

namespace mirrowen_cli {

bool FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                       std::string* error, bool* busy) {
    Release();
    if (busy != nullptr) {
        *busy = false;
    }
    const std::wstring wide = WideFromUtf8(path);
    const HANDLE handle =
        wide.empty() ? INVALID_HANDLE_VALUE
                     : CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = "cannot open the lock file " + Quoted(path) + ": " +
                 SystemMessage(wide.empty() ? ERROR_INVALID_NAME : GetLastError());
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause(1);
    for (;;) {
        OVERLAPPED at = {};
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &at)) {
            break;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
            *error = "cannot lock " + Quoted(path) + ": " + SystemMessage(code);
            CloseHandle(handle);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            *error = Quoted(path) + " is held by another writer";
            if (busy != nullptr) {
                *busy = true;
            }
            CloseHandle(handle);
            return false;
        }
        Sleep(static_cast<DWORD>(pause.count()));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    file_ = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

void FileLock::Release() {
    if (file_ != -1) {
        // Closing the handle lets go of the lock.
        CloseHandle(reinterpret_cast<HANDLE>(file_));
        file_ = -1;
    }
}

}  // namespace mirrowen_cli
