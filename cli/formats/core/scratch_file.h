// SPDX-License-Identifier: MIT
// Storage on disk for what a conversion cannot stream: the rows of an image
// whose output needs them in the other order, a TIFF file being written
// (libtiff goes back to its start), a pipe's bytes that a reader must seek
// in. An anonymous temporary file (std::tmpfile): it has no name that
// could be left behind, and it is gone when it is closed or the process
// ends, however it ends.
#ifndef MIRROWEN_CLI_FORMATS_CORE_SCRATCH_FILE_H
#define MIRROWEN_CLI_FORMATS_CORE_SCRATCH_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/common/byte_sink.h"
#include "cli/formats/core/byte_source.h"

namespace mirrowen_cli {

class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes the file; false with error() when the system has no room or
    // folder for it.
    bool Open();
    // Writes `size` bytes at `offset`, growing the file as needed.
    bool WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
    // Reads up to `size` bytes at `offset`: the number read, -1 on a failure.
    std::int64_t ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size);
    // One past the last byte written.
    std::uint64_t size() const { return size_; }
    // Writes bytes 0 to size() to `sink` in pieces.
    bool CopyTo(ByteSink& sink);
    // The first failure, in words; "" while there is none.
    const std::string& error() const { return error_; }

private:
    bool Fail(const std::string& what);
    bool SeekTo(std::uint64_t offset);

    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::string error_;
};

// A scratch file read as a source, from its start.
class ScratchSource : public ByteSource {
public:
    explicit ScratchSource(ScratchFile& file) : file_(file) {}
    std::int64_t Read(std::uint8_t* data, std::size_t size) override;
    bool seekable() const override { return true; }
    bool Seek(std::uint64_t offset) override {
        position_ = offset;
        return true;
    }
    std::uint64_t position() const override { return position_; }
    std::int64_t size() const override { return static_cast<std::int64_t>(file_.size()); }
    const std::string& error() const override { return file_.error(); }

private:
    ScratchFile& file_;
    std::uint64_t position_ = 0;
};

// Copies what is left of `source` to the end of `file`; false with
// `*error` (the source's or the scratch file's failure).
bool SpoolInto(ByteSource& source, ScratchFile& file, std::string* error);

}  // namespace mirrowen_cli

#endif
