// SPDX-License-Identifier: MIT
#include "cli/formats/core/scratch_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace mirrowen_cli {

namespace {

// Bytes moved in one piece by CopyTo and SpoolInto.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

int Seek64(std::FILE* file, std::uint64_t offset) {
#if defined(_WIN32)
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

}  // namespace

ScratchFile::~ScratchFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool ScratchFile::Fail(const std::string& what) {
    if (error_.empty()) {
        error_ = what + ": " + std::strerror(errno);
    }
    return false;
}

bool ScratchFile::Open() {
    errno = 0;
    file_ = std::tmpfile();
    return file_ != nullptr || Fail("no temporary file can be made");
}

bool ScratchFile::SeekTo(std::uint64_t offset) {
    return file_ != nullptr && error_.empty() &&
           (Seek64(file_, offset) == 0 || Fail("the temporary file cannot be used"));
}

bool ScratchFile::WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    if (!SeekTo(offset)) {
        return false;
    }
    if (std::fwrite(data, 1, size, file_) != size) {
        return Fail("the temporary file cannot be written");
    }
    size_ = std::max(size_, offset + size);
    return true;
}

std::int64_t ScratchFile::ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size) {
    if (offset >= size_) {
        return 0;
    }
    // Written data still in the stream's buffer is flushed by the seek.
    if (!SeekTo(offset)) {
        return -1;
    }
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    const std::size_t got = std::fread(data, 1, want, file_);
    if (got != want) {
        Fail("the temporary file cannot be read");
        return -1;
    }
    return static_cast<std::int64_t>(got);
}

bool ScratchFile::CopyTo(ByteSink& sink) {
    std::vector<std::uint8_t> piece(
        static_cast<std::size_t>(std::min<std::uint64_t>(size_, kPieceBytes)));
    for (std::uint64_t at = 0; at < size_;) {
        const std::int64_t got = ReadAt(at, piece.data(), piece.size());
        if (got <= 0) {
            return false;
        }
        if (!sink.Write(piece.data(), static_cast<std::size_t>(got))) {
            return false;
        }
        at += static_cast<std::uint64_t>(got);
    }
    return true;
}

std::int64_t ScratchSource::Read(std::uint8_t* data, std::size_t size) {
    const std::int64_t got = file_.ReadAt(position_, data, size);
    if (got > 0) {
        position_ += static_cast<std::uint64_t>(got);
    }
    return got;
}

bool SpoolInto(ByteSource& source, ScratchFile& file, std::string* error) {
    std::vector<std::uint8_t> piece(kPieceBytes);
    for (;;) {
        const std::int64_t got = source.Read(piece.data(), piece.size());
        if (got < 0) {
            *error = source.error();
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!file.WriteAt(file.size(), piece.data(), static_cast<std::size_t>(got))) {
            *error = file.error();
            return false;
        }
    }
}

}  // namespace mirrowen_cli
