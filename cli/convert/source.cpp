// SPDX-License-Identifier: MIT
#include "cli/convert/source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/common/printable.h"

namespace mirrowen_cli {

namespace {

// Why `path` could not be opened, in words that say what it is.
std::string OpenFailure(const std::string& path, const std::string& error, bool missing) {
    std::error_code failure;
    const std::filesystem::path name = std::filesystem::u8path(path);
    if (missing) {
        return Quoted(path) + " does not exist";
    }
    // The error_code overload does not throw: when the path cannot be examined the answer is
    // false, and the general message below is used.
    if (std::filesystem::is_directory(name, failure)) {
        return Quoted(path) + " is a folder, not an image file";
    }
    // The failure arrives only as text, so it is told apart by comparing it with the system's own
    // words for ENAMETOOLONG.
    if (error == std::strerror(ENAMETOOLONG)) {
        return "the name " + Quoted(Printable(path, 60)) + " is too long for this system (" +
               error + ")";
    }
    return Quoted(path) + " cannot be opened: " + error;
}

}  // namespace

bool Source::Open(std::string* reason) {
    if (endpoint_.standard()) {
        // The decoder reads on a thread of its own while the encoder writes
        // standard output: reading must not flush the output stream it is
        // tied to (as std::cin is to std::cout).
        console_.in.tie(nullptr);
        return true;
    }
    std::string error;
    bool missing = false;
    if (!file_.Open(endpoint_.path(), &error, &missing)) {
        *reason = OpenFailure(endpoint_.path(), error, missing);
        return false;
    }
    return true;
}

// Moves filePosition_ by what arrived and leaves position_ to the caller. 0 means the end of the
// input; a negative result moves nothing.
std::int64_t Source::ReadOn(std::uint8_t* data, std::size_t size) {
    if (!endpoint_.standard()) {
        const std::int64_t got = file_.Read(data, size, &error_);
        filePosition_ += got > 0 ? static_cast<std::uint64_t>(got) : 0;
        return got;
    }
    const std::streamsize got =
        console_.in.read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(size))
            .gcount();
    // Only bad() is a failure: a read that meets the end also sets the fail bit, yet its short
    // gcount() is a valid result.
    if (console_.in.bad()) {
        error_ = "reading standard input failed";
        return -1;
    }
    filePosition_ += static_cast<std::uint64_t>(got);
    return got;
}

bool Source::Peek(std::size_t size, std::string* reason) {
    head_.resize(size);
    std::size_t done = 0;
    // A pipe may hand over fewer bytes than asked for, so reading goes on until `size` is reached
    // or the input ends.
    while (done < size) {
        const std::int64_t got = ReadOn(head_.data() + done, size - done);
        if (got < 0) {
            *reason = endpoint_.Name(false) + " cannot be read: " + error_;
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    // Read and Seek compare positions with head_.size(), so it must be the count really read.
    head_.resize(done);
    return true;
}

std::int64_t Source::Read(std::uint8_t* data, std::size_t size) {
    if (!error_.empty()) {
        return -1;
    }
    std::size_t done = 0;
    if (position_ < head_.size()) {
        done = std::min<std::size_t>(size, head_.size() - static_cast<std::size_t>(position_));
        std::memcpy(data, head_.data() + position_, done);
        position_ += done;
        if (done == size) {
            return static_cast<std::int64_t>(done);
        }
    }
    // The two differ after a seek back into the head once the file had moved on. With a 64-byte
    // head and Seek(10), a Read of 100 copies 54 bytes from the head, moves the file from 10 to 64
    // and reads the other 46.
    if (position_ != filePosition_ && !Seek(position_)) {
        return -1;
    }
    const std::int64_t got = ReadOn(data + done, size - done);
    if (got < 0) {
        // Bytes already copied from the head are delivered first; the recorded error makes the
        // next call return -1.
        return done > 0 ? static_cast<std::int64_t>(done) : -1;
    }
    position_ += static_cast<std::uint64_t>(got);
    return static_cast<std::int64_t>(done) + got;
}

bool Source::Seek(std::uint64_t offset) {
    if (offset <= head_.size() && filePosition_ == head_.size()) {
        // Within what was read ahead: no need to move the file.
        position_ = offset;
        return true;
    }
    if (!seekable()) {
        error_ = "cannot go back in a pipe";
        return false;
    }
    if (offset != filePosition_ && !file_.Seek(offset, &error_)) {
        return false;
    }
    filePosition_ = offset;
    position_ = offset;
    return true;
}

}  // namespace mirrowen_cli
