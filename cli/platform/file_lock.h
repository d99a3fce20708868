// SPDX-License-Identifier: MIT
// An exclusive lock that writers of one file take on a lock file beside it,
// so that they take turns from reading the file to replacing it. The lock
// file stays; the lock goes when it is released, when its holder closes it,
// and when its process ends in any way (a killed writer holds no lock).
// Readers take no lock.
#ifndef MIRROWEN_CLI_PLATFORM_FILE_LOCK_H
#define MIRROWEN_CLI_PLATFORM_FILE_LOCK_H

#include <chrono>
#include <cstdint>
#include <string>

namespace mirrowen_cli {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Locks the lock file `path` (made when missing), waiting up to `wait`
    // while another holder has it. False with `*error`, one line, when the
    // lock file cannot be opened (at once, making nothing, for a symbolic
    // link, a FIFO or anything else that is not a regular file) or the
    // wait ran out ("held by another writer"); `*busy` then tells the
    // latter.
    bool Acquire(const std::string& path, std::chrono::milliseconds wait, std::string* error,
                 bool* busy = nullptr);
    void Release();
    bool held() const { return file_ != -1; }

private:
    // Each platform's part (file_lock_posix.cpp, file_lock_win32.cpp):
    // opening the lock file, one attempt at the lock that does not wait,
    // and closing, which lets go of the lock.
    enum class Attempt { kLocked, kHeld, kFailed };
    static bool OpenLockFile(const std::string& path, std::intptr_t* file, std::string* error);
    static Attempt TryLock(std::intptr_t file, const std::string& path, std::string* error);
    static void CloseLockFile(std::intptr_t file);

    std::intptr_t file_ = -1;  // the descriptor, or the Windows handle
};

// The lock file of the file `path`: beside the file it names once symbolic
// links are followed, named after it with ".lock" added.
std::string LockFileOf(const std::string& path);

}  // namespace mirrowen_cli

#endif
