// SPDX-License-Identifier: MIT
// BmpPathConvert: a 24-bit bitmap file converted into a new file.
//
// The file is held once: one buffer takes the header and the pixel rows as
// they lie in the file, the rows are converted in place, and the buffer is
// written out in one piece. The destination is opened only after the whole
// source has been read and converted, so no earlier failure creates or
// empties it.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "convert/bitmap_layout.h"
#include "convert/pixels_convert.h"
#include "mirrowen.h"
#include "platform/file_io.h"

namespace {

using mirrowen::kBitmapHeaderSize;

// The result when both paths name the same file: access denied, as an
// unshared open of a file that is already open reports it.
constexpr std::int32_t kSameFileResult = EACCES;

// A stream that is closed on every path out of the call.
class Stream {
public:
    Stream() = default;
    ~Stream() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    std::FILE* get() const { return file_; }
    std::FILE** out() { return &file_; }
    // Closes the stream now; false when the close failed.
    bool Close() {
        std::FILE* file = file_;
        file_ = nullptr;
        return std::fclose(file) == 0;
    }

private:
    std::FILE* file_ = nullptr;
};

struct ByteDeleter {
    void operator()(std::uint8_t* bytes) const { ::operator delete(bytes); }
};
using Bytes = std::unique_ptr<std::uint8_t, ByteDeleter>;

// Uninitialised storage of `size` bytes, or null when it cannot be obtained.
Bytes ObtainBytes(std::uint64_t size) {
    if (size > std::numeric_limits<std::size_t>::max()) {
        return nullptr;
    }
    return Bytes(static_cast<std::uint8_t*>(
        ::operator new(static_cast<std::size_t>(size), std::nothrow)));
}

// Whether `path` is longer than kMaxBitmapPathLength, looking no further.
bool PathTooLong(const char* path) {
    for (std::size_t length = 0; length <= mirrowen::kMaxBitmapPathLength; ++length) {
        if (path[length] == '\0') {
            return false;
        }
    }
    return true;
}

bool ReadWhole(std::FILE* file, std::uint8_t* bytes, std::uint64_t size) {
    return std::fread(bytes, 1, static_cast<std::size_t>(size), file) == size;
}

}  // namespace

extern "C" MIRROWEN_API std::int32_t MIRROWEN_CALL BmpPathConvert(const char* srcBmppath,
                                                                  const char* dstBmppath,
                                                                  RgbTriple* factors,
                                                                  std::int32_t cct) {
    if (srcBmppath == nullptr || dstBmppath == nullptr || PathTooLong(srcBmppath)) {
        return -1;
    }
    Stream source;
    const std::int32_t sourceOpened = mirrowen::OpenForReading(srcBmppath, source.out());
    if (sourceOpened != 0) {
        return sourceOpened;
    }

    // The header, and from it the size, before any storage is obtained: a
    // size that is not converted is refused without reading the rows.
    std::uint8_t header[kBitmapHeaderSize];
    if (!ReadWhole(source.get(), header, kBitmapHeaderSize)) {
        return -1;
    }
    const std::int32_t width = mirrowen::ReadInt32Le(header + mirrowen::kBitmapWidthOffset);
    const std::int32_t height = mirrowen::ReadInt32Le(header + mirrowen::kBitmapHeightOffset);
    if (!mirrowen::BitmapSizeAccepted(width, height)) {
        return -1;
    }
    const std::uint64_t pixelBytes =
        static_cast<std::uint64_t>(height) * static_cast<std::uint64_t>(mirrowen::BitmapRowSize(width));
    const std::uint64_t fileBytes = kBitmapHeaderSize + pixelBytes;
    // A file too short for its rows would fail once they are read; refused
    // now, a few bytes cannot make the call ask for gigabytes of memory.
    const std::int64_t sourceBytes = mirrowen::RegularFileSize(source.get());
    if (sourceBytes >= 0 && static_cast<std::uint64_t>(sourceBytes) < fileBytes) {
        return -1;
    }
    const Bytes image = ObtainBytes(fileBytes);
    if (image == nullptr) {
        return -1;
    }
    std::uint8_t* const pixels = image.get() + kBitmapHeaderSize;
    std::memcpy(image.get(), header, kBitmapHeaderSize);
    if (!ReadWhole(source.get(), pixels, pixelBytes)) {
        return -1;
    }
    if (mirrowen::BmpPixelsConvert(width, height, pixels, factors, cct) != 0) {
        return -1;
    }

    if (PathTooLong(dstBmppath)) {
        return -1;
    }
    // Opening the destination would empty the source it names.
    if (mirrowen::NamesOpenFile(dstBmppath, source.get())) {
        return kSameFileResult;
    }
    Stream destination;
    const std::int32_t destinationOpened = mirrowen::OpenForWriting(dstBmppath, destination.out());
    if (destinationOpened != 0) {
        return destinationOpened;
    }
    if (std::fwrite(image.get(), 1, static_cast<std::size_t>(fileBytes), destination.get()) !=
        fileBytes) {
        return -1;
    }
    const bool sourceClosed = source.Close();
    const bool destinationClosed = destination.Close();
    return sourceClosed && destinationClosed ? 0 : -1;
}
