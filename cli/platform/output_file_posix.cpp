// SPDX-License-Identifier: MIT
// Output files outside Windows. The new file is made with O_TMPFILE where
// the file system has it (Linux 3.11 and later, the common local file
// systems), so that it has no name while it is written; at Commit it is
// given one with linkat(2) through /proc/self/fd and renamed over the old
// file right away. Elsewhere it is made with a name from the start.
//
// A named new file is ".NAME.mirrowen-K", K the first free slot below
// kSlots, and is held with flock(2) for as long as it has that name. The
// kernel lets go of the lock when its process ends, however it ends, so a
// later writer of the same output finds a killed writer's file unlocked and
// removes it, and leaves a living writer's alone.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "cli/common/printable.h"
#include "cli/platform/output_file.h"

namespace mirrowen_cli {

namespace {

// Slots for the named new files of one output: as many writers of one
// output at once as there are slots.
constexpr int kSlots = 16;

std::string ErrnoText(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of slot `slot` for the output `target`.
std::string SlotName(const std::string& target, int slot) {
    const std::string folder = FolderOf(target);
    return (folder == "/" ? "" : folder) + "/." + NameOf(target) + ".mirrowen-" +
           std::to_string(slot);
}

// Whether the name `name` still names the open file `fd`.
bool StillNamed(int fd, const std::string& name) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Removes the file `name` when it is a killed writer's: a regular file that
// nobody holds locked. True when it was removed.
bool RemoveIfLeftover(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat held {};
    const bool removed = fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                         flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, name) &&
                         unlink(name.c_str()) == 0;
    close(fd);
    return removed;
}

// A new file in the first free slot of `target`, locked; -1 with errno set
// when none could be made.
int CreateInSlot(const std::string& target, mode_t mode, std::string* name) {
    int attempts = 4 * kSlots;
    for (int slot = 0; slot < kSlots && attempts-- > 0;) {
        *name = SlotName(target, slot);
        const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // A writer that found the file before it was locked may have
            // taken it for a leftover and removed it: then another try.
            if (flock(fd, LOCK_EX) == 0 && StillNamed(fd, *name)) {
                return fd;
            }
            close(fd);
            continue;
        }
        if (errno != EEXIST) {
            return -1;
        }
        if (!RemoveIfLeftover(*name)) {
            ++slot;
        }
    }
    errno = EBUSY;
    return -1;
}

// Gives the unnamed file `fd` the first free slot's name of `target`.
bool LinkIntoSlot(int fd, const std::string& target, std::string* name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int attempts = 4 * kSlots;
    for (int slot = 0; slot < kSlots && attempts-- > 0;) {
        *name = SlotName(target, slot);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name->c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
        if (!RemoveIfLeftover(*name)) {
            ++slot;
        }
    }
    errno = EBUSY;
    return false;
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

// ReadOnlyFile for the existing file `path` with `info`. Root may write
// any file, but a file that nobody may write is left alone all the same.
bool ReadOnly(const std::string& path, const struct stat& info) {
    if ((info.st_mode & 0222) == 0) {
        return true;
    }
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EROFS || errno == EPERM);
}

}  // namespace

bool ReadOnlyFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && ReadOnly(path, info);
}

std::string FileBehindLinks(const std::string& path) {
    std::string current = path;
    // As many links as the kernel follows itself; a longer chain is left
    // to fail when the file is opened.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            break;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link) {
            break;
        }
        const std::string named(link, static_cast<std::size_t>(length));
        current = named[0] == '/' ? named : FolderOf(current) + "/" + named;
    }
    return current;
}

void OutputFile::Discard() {
    if (file_ < 0) {
        return;
    }
    // Removed while still locked, so that no other writer takes it first.
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
    close(static_cast<int>(file_));
    file_ = -1;
}

bool OutputFile::Open(const std::string& path, std::string* error) {
    target_ = FileBehindLinks(path);
    struct stat old {};
    if (stat(target_.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            *error = "it is a folder";
            return Fail(*error);
        }
        if (!S_ISREG(old.st_mode)) {
            // A FIFO or a device cannot be replaced: it is written directly.
            const int fd = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0) {
                *error = ErrnoText(errno);
                return Fail(*error);
            }
            file_ = fd;
            direct_ = true;
            return true;
        }
        if (ReadOnly(target_, old)) {
            *error = "the file is read-only";
            return Fail(*error);
        }
        replacing_ = true;
    } else if (errno != ENOENT) {
        *error = ErrnoText(errno);
        return Fail(*error);
    }

    const std::string folder = FolderOf(target_);
    for (int slot = 0; slot < kSlots; ++slot) {
        RemoveIfLeftover(SlotName(target_, slot));
    }
    const mode_t mode = replacing_ ? (old.st_mode & 07777) : 0666;
    int fd = -1;
#if defined(O_TMPFILE)
    // Named later through /proc/self/fd, so only where that is there.
    if (access("/proc/self/fd", X_OK) == 0) {
        fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    }
#endif
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        fd = CreateInSlot(target_, mode, &temporary_);
    }
    if (fd < 0) {
        *error = "cannot make a new file in " + Quoted(folder) + ": " + ErrnoText(errno);
        temporary_.clear();
        return Fail(*error);
    }
    if (unnamed) {
        // Locked before it has a name, so that once it has one no writer
        // takes it for a leftover.
        flock(fd, LOCK_EX);
    }
    file_ = fd;
    if (replacing_) {
        // The old file's permissions, whatever the umask; its owner where
        // the process may give files away (as root may).
        fchmod(fd, mode);
        if (old.st_uid != geteuid() || old.st_gid != getegid()) {
            if (fchown(fd, old.st_uid, old.st_gid) != 0) {
                // Not permitted: the new file stays the writer's.
            }
        }
    }
    return true;
}

bool OutputFile::Write(const std::uint8_t* data, std::size_t size) {
    if (failed_ || file_ < 0) {
        return Fail("the output is not open");
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = write(static_cast<int>(file_), data + done, size - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return Fail(ErrnoText(wrote == 0 ? EIO : errno));
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool OutputFile::Commit(std::string* error) {
    if (failed_ || file_ < 0) {
        *error = failed_ ? error_ : "the output is not open";
        Discard();
        return false;
    }
    const int fd = static_cast<int>(file_);
    if (direct_) {
        file_ = -1;
        if (close(fd) != 0) {
            *error = ErrnoText(errno);
            return Fail(*error);
        }
        return true;
    }
    if (fsync(fd) != 0 || (temporary_.empty() && !LinkIntoSlot(fd, target_, &temporary_)) ||
        rename(temporary_.c_str(), target_.c_str()) != 0) {
        *error = ErrnoText(errno);
        Fail(*error);
        if (!StillNamed(fd, temporary_)) {
            temporary_.clear();  // never named, or named no more: nothing to remove
        }
        Discard();
        return false;
    }
    // Renamed: the name is the output's now, and the lock goes with the
    // descriptor.
    temporary_.clear();
    file_ = -1;
    const bool closed = close(fd) == 0;
    SyncFolder(FolderOf(target_));
    if (!closed) {
        *error = ErrnoText(errno);
        return Fail(*error);
    }
    return true;
}

}  // namespace mirrowen_cli
