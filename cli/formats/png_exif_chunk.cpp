// SPDX-License-Identifier: MIT
#include "cli/formats/png_exif_chunk.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "cli/formats/core/exif_orientation.h"

namespace mirrowen_cli {

namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kCrcBytes = 4;
// What zlib's crc32 takes at once (its length is an unsigned int).
constexpr std::size_t kCrcPiece = std::size_t{1} << 30;

std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const std::size_t piece = std::min(size, kCrcPiece);
        crc = static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(piece)));
        data += piece;
        size -= piece;
    }
    return crc;
}

}  // namespace

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void ExifChunkData::Begin(std::uint32_t length, std::int64_t available) {
    length_ = length;
    crc_ = Crc(0, reinterpret_cast<const std::uint8_t*>("eXIf"), 4);
    bytes_.clear();
    const std::size_t kept = length <= kLargestExif ? length : kExifHeadBytes;
    if (available >= 0 && std::uint64_t{length} + kCrcBytes <= std::uint64_t(available)) {
        bytes_.reserve(kept);
    }
}

void ExifChunkData::Add(const std::uint8_t* data, std::size_t size) {
    crc_ = Crc(crc_, data, size);
    const std::size_t kept = length_ <= kLargestExif ? length_ : kExifHeadBytes;
    const std::size_t room = kept - std::min(kept, bytes_.size());
    bytes_.insert(bytes_.end(), data, data + std::min(size, room));
}

bool ExifChunkData::Matches(std::uint32_t crc) const { return crc == crc_; }

bool ExifChunkData::KeepInto(ImageInfo* image) {
    Bytes bytes;
    bytes.swap(bytes_);
    if (length_ <= kLargestExif) {
        return KeepExif(std::move(bytes), image);
    }
    return KeepExifHead(bytes, length_, image);
}

void PngExifTap::Take(const std::uint8_t* data, std::size_t size) {
    while (size > 0 && phase_ != Phase::kDone) {
        if (phase_ == Phase::kData) {
            const std::size_t piece = std::min<std::size_t>(size, left_);
            if (inExif_) {
                chunk_.Add(data, piece);
            }
            data += piece;
            size -= piece;
            at_ += piece;
            left_ -= static_cast<std::uint32_t>(piece);
            if (left_ == 0) {
                phase_ = Phase::kCrc;
            }
            continue;
        }
        const std::size_t need = phase_ == Phase::kSignature ? kSignatureBytes
                                 : phase_ == Phase::kHeader  ? kHeaderBytes
                                                             : kCrcBytes;
        const std::size_t piece = std::min(size, need - have_);
        std::memcpy(field_ + have_, data, piece);
        have_ += piece;
        data += piece;
        size -= piece;
        at_ += piece;
        if (have_ == need) {
            have_ = 0;
            FieldRead();
        }
    }
}

void PngExifTap::FieldRead() {
    switch (phase_) {
        case Phase::kSignature:
            phase_ = Phase::kHeader;
            break;
        case Phase::kHeader:
        {
            left_ = BigEndian32(field_);
            if (left_ > 0x7FFFFFFFu || std::memcmp(field_ + 4, "IEND", 4) == 0) {
                // libpng refuses the one and stops at the other.
                phase_ = Phase::kDone;
                break;
            }
            inExif_ = wanted_ && !found_ && std::memcmp(field_ + 4, "eXIf", 4) == 0;
            if (inExif_) {
                // The data starts where the bytes taken so far end.
                const std::int64_t left =
                    fileSize_ < 0 ? -1 : std::max<std::int64_t>(0, fileSize_ - std::int64_t(at_));
                chunk_.Begin(left_, left);
            }
            phase_ = left_ > 0 ? Phase::kData : Phase::kCrc;
            break;
        }
        case Phase::kCrc:
            found_ = found_ || (inExif_ && chunk_.Matches(BigEndian32(field_)));
            inExif_ = false;
            phase_ = Phase::kHeader;
            break;
        case Phase::kData:
        case Phase::kDone:
            break;
    }
}

void PngExifTap::Deliver(ImageInfo* image) {
    if (!found_ || !wanted_) {
        return;
    }
    wanted_ = false;
    if (image->exif.empty() && image->exifDroppedBytes == 0) {
        chunk_.KeepInto(image);
    }
}

}  // namespace mirrowen_cli
