// SPDX-License-Identifier: MIT
// BmpPathConvert: a 24-bit bitmap file converted into a new file.
//
// The file's first bytes say what it is (convert/bitmap_layout.h); a file
// that cannot be converted exactly is refused before any storage is
// obtained. The file is held once: one buffer takes the bytes that the
// destination gets as they lie in the file (headers, colour table, rows, a
// colour profile after them, and bytes after the rows that the file's size
// counts), the rows are converted in place, and the buffer is written out.
// The destination is opened only after the whole source has been read and
// converted, so no earlier failure creates or empties it. Reads and writes
// go in pieces of a bounded size.
#include "convert/path_convert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "convert/bitmap_layout.h"
#include "convert/gain_pass.h"
#include "platform/file_io.h"

namespace {

// Longest path accepted, in bytes, the terminating zero not counted.
constexpr std::size_t kMaxPathLength = 260;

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

// Whether `path` is longer than kMaxPathLength, looking no further.
bool PathTooLong(const char* path) {
    for (std::size_t length = 0; length <= kMaxPathLength; ++length) {
        if (path[length] == '\0') {
            return false;
        }
    }
    return true;
}

// Reads up to `size` bytes in pieces of at most `piece`, fewer only when
// the file ends or reading fails (std::ferror tells which). Returns the
// number of bytes read.
std::uint64_t ReadPieces(std::FILE* file, std::uint8_t* bytes, std::uint64_t size,
                         std::size_t piece) {
    std::uint64_t done = 0;
    while (done < size) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - done, piece));
        const std::size_t got = std::fread(bytes + done, 1, count, file);
        done += got;
        if (got != count) {
            break;
        }
    }
    return done;
}

// Writes `size` bytes in pieces of at most `piece`; false when one is
// written short.
bool WriteWhole(std::FILE* file, const std::uint8_t* bytes, std::uint64_t size,
                std::size_t piece) {
    while (size > 0) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, piece));
        if (std::fwrite(bytes, 1, count, file) != count) {
            return false;
        }
        bytes += count;
        size -= count;
    }
    return true;
}

}  // namespace

namespace mirrowen {

std::int32_t ConvertBitmapFile(const char* srcBmppath, const char* dstBmppath, RgbTriple* factors,
                               std::int32_t cct, std::size_t pieceBytes) noexcept {
    if (srcBmppath == nullptr || dstBmppath == nullptr || PathTooLong(srcBmppath)) {
        return MIRROWEN_FAILED;
    }
    Stream source;
    const std::int32_t sourceOpened = OpenForReading(srcBmppath, source.out());
    if (sourceOpened != MIRROWEN_OK) {
        return sourceOpened;
    }

    // The file's first bytes, and from them its layout, before any storage
    // is obtained: a file that is not converted is refused without reading
    // the rest, and one too short for its rows (when its size is known) as
    // well, so a few bytes cannot make the call ask for gigabytes of memory.
    std::uint8_t head[kBitmapHeadBytes];
    const auto headBytes =
        static_cast<std::size_t>(ReadPieces(source.get(), head, sizeof head, pieceBytes));
    if (std::ferror(source.get()) != 0) {
        return MIRROWEN_FAILED;
    }
    const BitmapLayout layout = ExamineBitmap(head, headBytes, RegularFileSize(source.get()));
    if (layout.verdict != BitmapVerdict::kConverted) {
        return MIRROWEN_FAILED;
    }
    // Every byte up to keptBytes, then those up to carriedEnd that the file
    // has (all of them when its size is known).
    const Bytes image = ObtainBytes(layout.carriedEnd);
    if (image == nullptr) {
        return MIRROWEN_FAILED;
    }
    const auto fromHead =
        static_cast<std::size_t>(std::min<std::uint64_t>(headBytes, layout.carriedEnd));
    std::memcpy(image.get(), head, fromHead);
    const std::uint64_t rest = layout.carriedEnd - fromHead;
    const std::uint64_t got = ReadPieces(source.get(), image.get() + fromHead, rest, pieceBytes);
    const std::uint64_t fileBytes = fromHead + got;
    if (std::ferror(source.get()) != 0 || fileBytes < layout.keptBytes) {
        return MIRROWEN_FAILED;
    }
    // In place: the pass writes only the pixel bytes it has read, so the
    // padding carries over without a copy.
    std::uint8_t* const pixels = image.get() + layout.pixelOffset;
    if (ApplyGainPass(layout.width, layout.height, layout.rowBytes, pixels, pixels, factors, cct) !=
        MIRROWEN_OK) {
        return MIRROWEN_FAILED;
    }

    if (PathTooLong(dstBmppath)) {
        return MIRROWEN_FAILED;
    }
    // MIRROWEN_SAME_FILE when the destination is the source: it is left as it is.
    Stream destination;
    const std::int32_t destinationOpened =
        OpenDestination(dstBmppath, source.get(), destination.out());
    if (destinationOpened != MIRROWEN_OK) {
        return destinationOpened;
    }
    if (!WriteWhole(destination.get(), image.get(), fileBytes, pieceBytes)) {
        return MIRROWEN_FAILED;
    }
    const bool sourceClosed = source.Close();
    const bool destinationClosed = destination.Close();
    return sourceClosed && destinationClosed ? MIRROWEN_OK : MIRROWEN_FAILED;
}

}  // namespace mirrowen

extern "C" MIRROWEN_API std::int32_t MIRROWEN_CALL BmpPathConvert(const char* srcBmppath,
                                                                  const char* dstBmppath,
                                                                  RgbTriple* factors,
                                                                  std::int32_t cct) {
    return mirrowen::ConvertBitmapFile(srcBmppath, dstBmppath, factors, cct,
                                       mirrowen::kFilePieceBytes);
}
