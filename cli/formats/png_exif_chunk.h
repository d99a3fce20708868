// SPDX-License-Identifier: MIT
// A PNG file's eXIf chunk, read in bulk. libpng reads and writes that chunk
// a byte at a time, a call to the source or the sink per byte (seconds for
// a few megabytes), so the PNG codec keeps libpng off it: it takes the
// chunk's data from the bytes that libpng reads as they go by (libpng
// skipping the chunk in blocks) or from a look ahead, and writes the chunk
// whole itself. A chunk is length, type, data, then the CRC-32 of type and
// data; only a chunk whose CRC matches is taken, the first of them, as
// libpng takes it. Its data is kept when it is TIFF data; a later eXIf
// chunk is a duplicate either way.
#ifndef MIRROWEN_CLI_FORMATS_PNG_EXIF_CHUNK_H
#define MIRROWEN_CLI_FORMATS_PNG_EXIF_CHUNK_H

#include <cstddef>
#include <cstdint>

#include "cli/common/bytes.h"
#include "cli/formats/core/image_info.h"

namespace mirrowen_cli {

std::uint32_t BigEndian32(const std::uint8_t* bytes);

// One eXIf chunk's data, given in pieces as it is read: kept whole up to
// kLargestExif, otherwise only its start (exif_orientation.h).
class ExifChunkData {
public:
    // A chunk of `length` data bytes, of which the file has `available`
    // bytes left after its start (-1 when its size is not known): room is
    // made at once only for what the file can hold.
    void Begin(std::uint32_t length, std::int64_t available);
    void Add(const std::uint8_t* data, std::size_t size);
    // The CRC-32 read after the data: whether it matches.
    bool Matches(std::uint32_t crc) const;
    // The data into `image` (KeepExif, or KeepExifHead for a chunk too
    // large to keep); false when it is not TIFF data. Frees it.
    bool KeepInto(ImageInfo* image);

private:
    std::uint32_t length_ = 0;
    std::uint32_t crc_ = 0;
    Bytes bytes_;
};

// The bytes libpng reads, in order from the signature on; the first eXIf
// chunk among them whose CRC matches is taken.
class PngExifTap {
public:
    void SetFileSize(std::int64_t size) { fileSize_ = size; }
    void Take(const std::uint8_t* data, std::size_t size);
    // A chunk taken since into `image`, unless the image has Exif data
    // already.
    void Deliver(ImageInfo* image);
    // No chunk is wanted any more: the image has its Exif data.
    void Stop() { wanted_ = false; }
    // Whether a chunk is still wanted: none was delivered (kept or not, as
    // it is TIFF data or not) and the tap was not stopped.
    bool wanted() const { return wanted_; }

private:
    enum class Phase { kSignature, kHeader, kData, kCrc, kDone };

    // The fixed-size field of the phase is whole in field_.
    void FieldRead();

    Phase phase_ = Phase::kSignature;
    std::uint8_t field_[8] = {};
    std::size_t have_ = 0;         // bytes of field_ read
    std::uint32_t left_ = 0;       // data bytes of the chunk still to come
    std::uint64_t at_ = 0;         // bytes taken, from the file's start
    std::int64_t fileSize_ = -1;   // -1 when not known
    bool inExif_ = false;          // the chunk is an eXIf chunk being taken
    bool wanted_ = true;
    bool found_ = false;           // chunk_ holds a chunk whose CRC matched
    ExifChunkData chunk_;
};

}  // namespace mirrowen_cli

#endif
