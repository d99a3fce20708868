// SPDX-License-Identifier: MIT
// Where a decoder's bytes come from: read front to back, and where the input
// allows it (a regular file, a scratch copy of a pipe) from any offset.
#ifndef MIRROWEN_CLI_FORMATS_CORE_BYTE_SOURCE_H
#define MIRROWEN_CLI_FORMATS_CORE_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirrowen_cli {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Reads up to `size` bytes from the position on into `data` and moves
    // the position past them: the number read, 0 only at the end, or -1 on a
    // failure, which error() then tells in the system's words.
    virtual std::int64_t Read(std::uint8_t* data, std::size_t size) = 0;
    // Whether Seek can move the position anywhere.
    virtual bool seekable() const = 0;
    // Moves the position to `offset` (beyond the end reads nothing); false
    // on a failure or when the source is not seekable.
    virtual bool Seek(std::uint64_t offset) = 0;
    virtual std::uint64_t position() const = 0;
    // The size in bytes; -1 when it is not known (a pipe).
    virtual std::int64_t size() const = 0;
    virtual const std::string& error() const = 0;
};

// The bytes `first`, then what `source` has left: bytes read ahead of
// their turn, put back. It does not seek.
class ReplaySource : public ByteSource {
public:
    ReplaySource(const std::uint8_t* first, std::size_t size, ByteSource& source)
        : first_(first), size_(size), source_(source) {}
    std::int64_t Read(std::uint8_t* data, std::size_t size) override;
    bool seekable() const override { return false; }
    bool Seek(std::uint64_t) override { return false; }
    std::uint64_t position() const override { return source_.position() - (size_ - at_); }
    std::int64_t size() const override { return source_.size(); }
    const std::string& error() const override { return source_.error(); }

private:
    const std::uint8_t* first_;
    std::size_t size_;
    std::size_t at_ = 0;
    ByteSource& source_;
};

// Bytes in memory as a source.
class MemorySource : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::int64_t Read(std::uint8_t* data, std::size_t size) override;
    bool seekable() const override { return true; }
    bool Seek(std::uint64_t offset) override {
        at_ = offset;
        return true;
    }
    std::uint64_t position() const override { return at_; }
    std::int64_t size() const override { return static_cast<std::int64_t>(size_); }
    const std::string& error() const override { return error_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::uint64_t at_ = 0;
    std::string error_;
};

// Reads until `size` bytes are in `data` or the source ends; the number
// read, or -1 on a failure.
std::int64_t ReadUpTo(ByteSource& source, std::uint8_t* data, std::size_t size);

}  // namespace mirrowen_cli

#endif
