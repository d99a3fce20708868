// SPDX-License-Identifier: MIT
// The command's files outside Windows: POSIX descriptors, rename(2) for
// replacing a file whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/platform/file_system.h"

namespace mirrowen_cli {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Writes all of `bytes` to `fd`; false with errno set on failure.
bool WriteAll(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            if (wrote == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The folder of `path`: "." for a bare file name.
std::string FolderOf(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// A new file beside `target`, named after it, created with `mode` (less
// the umask); -1 with errno set when none could be made.
int CreateSibling(const std::string& target, mode_t mode, std::string* sibling) {
    const std::string name = std::filesystem::path(target).filename().string();
    const std::string stem = FolderOf(target) + "/." + name + "." + std::to_string(getpid()) + ".";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        *sibling = stem + std::to_string(attempt);
        const int fd = open(sibling->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Makes the folder entry of a rename durable; a failure leaves only the
// rename's durability to the file system, so it is not reported.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

bool InputFile::Open(const std::string& path, std::string* error, bool* missing) {
    Close();
    if (missing != nullptr) {
        *missing = false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (missing != nullptr) {
            *missing = errno == ENOENT || errno == ENOTDIR;
        }
        *error = ErrnoText(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        *error = ErrnoText(EISDIR);
        return false;
    }
    handle_ = fd;
    regularBytes_ = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : -1;
    return true;
}

bool InputFile::ReadTo(std::size_t size, Bytes* bytes, std::string* error) {
    if (regularBytes_ > 0) {
        bytes->reserve(std::min(static_cast<std::size_t>(regularBytes_), size));
    }
    std::uint8_t chunk[65536];
    while (bytes->size() < size) {
        const ssize_t got = read(static_cast<int>(handle_), chunk,
                                 std::min(sizeof chunk, size - bytes->size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *error = ErrnoText(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    return true;
}

std::int64_t InputFile::Read(std::uint8_t* data, std::size_t size, std::string* error) {
    for (;;) {
        const ssize_t got = read(static_cast<int>(handle_), data, size);
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR) {
            *error = ErrnoText(errno);
            return -1;
        }
    }
}

bool InputFile::Seek(std::uint64_t offset, std::string* error) {
    if (lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) {
        *error = ErrnoText(errno);
        return false;
    }
    return true;
}

void InputFile::Close() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
        handle_ = -1;
    }
    regularBytes_ = -1;
}

bool ReadWholeFile(const std::string& path, Bytes* bytes, std::string* error, bool* missing) {
    InputFile file;
    bytes->clear();
    return file.Open(path, error, missing) && file.ReadTo(SIZE_MAX, bytes, error);
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes, std::string* error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = ErrnoText(errno);
        return false;
    }
    const bool written = WriteAll(fd, bytes);
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        *error = ErrnoText(written ? errno : writeError);
        return false;
    }
    return true;
}

bool ReplaceWholeFile(const std::string& path, const Bytes& bytes, std::string* error) {
    // A symbolic link (a dotfile kept elsewhere, say) is followed, so that
    // the link stays and the file it names is replaced.
    std::string target = path;
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            *error = "a symbolic link to a file that cannot be reached: " + ErrnoText(errno);
            return false;
        }
        target = resolved;
    }
    const std::string folder = FolderOf(target);
    if (!CreateFolders(folder, error)) {
        return false;
    }
    struct stat old {};
    const bool replacing = stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        *error = "not a regular file";
        return false;
    }
    std::string sibling;
    const int fd = CreateSibling(target, replacing ? (old.st_mode & 07777) : 0666, &sibling);
    if (fd < 0) {
        *error = "cannot create a new file in " + folder + ": " + ErrnoText(errno);
        return false;
    }
    if (replacing) {
        // The old file's permissions, whatever the umask; its owner where the
        // process may give files away (as root may).
        fchmod(fd, old.st_mode & 07777);
        if (old.st_uid != geteuid() || old.st_gid != getegid()) {
            if (fchown(fd, old.st_uid, old.st_gid) != 0) {
                // Not permitted: the new file stays the writer's.
            }
        }
    }
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        *error = ErrnoText(written ? errno : writeError);
        unlink(sibling.c_str());
        return false;
    }
    if (rename(sibling.c_str(), target.c_str()) != 0) {
        *error = ErrnoText(errno);
        unlink(sibling.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool CreateFolders(const std::string& path, std::string* error) {
    std::error_code failure;
    std::filesystem::create_directories(path, failure);
    if (failure) {
        *error = "cannot create the folder " + path + ": " + failure.message();
        return false;
    }
    return true;
}

std::optional<std::string> LibraryPath(const std::string& path) { return path; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace mirrowen_cli
