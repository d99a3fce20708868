// SPDX-License-Identifier: MIT
#include "cli/formats/core/exif_orientation.h"

#include <utility>

namespace mirrowen_cli {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntryBytes = 12;

struct Reader {
    const Bytes& bytes;
    bool bigEndian;
    std::uint32_t U16(std::size_t at) const {
        return bigEndian ? std::uint32_t{bytes[at]} << 8 | bytes[at + 1]
                         : std::uint32_t{bytes[at + 1]} << 8 | bytes[at];
    }
    std::uint32_t U32(std::size_t at) const {
        return bigEndian ? U16(at) << 16 | U16(at + 2) : U16(at + 2) << 16 | U16(at);
    }
};

}  // namespace

bool IsTiffData(const Bytes& exif) {
    if (exif.size() < 8) {
        return false;
    }
    const bool little = exif[0] == 'I' && exif[1] == 'I';
    const bool big = exif[0] == 'M' && exif[1] == 'M';
    return (little || big) && Reader{exif, big}.U16(2) == 42;
}

std::uint16_t ExifOrientation(const Bytes& exif) {
    if (!IsTiffData(exif)) {
        return 0;
    }
    const Reader r{exif, exif[0] == 'M'};
    const std::uint64_t directory = r.U32(4);
    if (directory + 2 > exif.size()) {
        return 0;
    }
    const std::uint64_t count = r.U16(static_cast<std::size_t>(directory));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = directory + 2 + i * kEntryBytes;
        if (entry + kEntryBytes > exif.size()) {
            return 0;
        }
        const std::size_t at = static_cast<std::size_t>(entry);
        if (r.U16(at) == kOrientationTag) {
            const std::uint32_t value = r.U16(at + 8);
            const bool valid = r.U16(at + 2) == kShortType && r.U32(at + 4) == 1 && value >= 1 &&
                               value <= 8;
            return valid ? static_cast<std::uint16_t>(value) : 0;
        }
    }
    return 0;
}

Bytes OrientationExif(std::uint16_t orientation) {
    return {'I', 'I', 42, 0, 8, 0, 0, 0,                      // header, directory at 8
            1, 0,                                              // one entry
            0x12, 0x01, kShortType, 0, 1, 0, 0, 0,             // Orientation, SHORT, 1
            static_cast<std::uint8_t>(orientation), 0, 0, 0,  // its value
            0, 0, 0, 0};                                       // no next directory
}

std::string OrientationText(std::uint16_t orientation) {
    static const char* const kNames[] = {
        "",
        "upright",
        "mirrored left to right",
        "turned upside down",
        "mirrored top to bottom",
        "mirrored along the diagonal",
        "turned a quarter clockwise",
        "mirrored along the other diagonal",
        "turned a quarter anticlockwise",
    };
    const char* name = orientation >= 1 && orientation <= 8 ? kNames[orientation] : "unknown";
    return std::to_string(orientation) + ", " + name;
}

bool KeepExif(Bytes exif, ImageInfo* image) {
    if (!IsTiffData(exif)) {
        return false;
    }
    image->exif = std::move(exif);
    image->exifDroppedBytes = 0;
    const std::uint16_t orientation = ExifOrientation(image->exif);
    if (orientation != 0) {
        image->orientation = orientation;
    }
    return true;
}

bool KeepExifHead(const Bytes& head, std::uint64_t size, ImageInfo* image) {
    if (!IsTiffData(head)) {
        return false;
    }
    image->exif.clear();
    image->exifDroppedBytes = size;
    const std::uint16_t orientation = ExifOrientation(head);
    if (orientation != 0) {
        image->orientation = orientation;
    }
    return true;
}

Bytes ExifToWrite(const ImageInfo& image, std::size_t room, const char* placeName,
                  std::string* warning) {
    warning->clear();
    if (!image.exif.empty() && image.exif.size() <= room) {
        return image.exif;
    }
    if (!image.exif.empty() || image.exifDroppedBytes > 0) {
        const bool tooLargeHere = !image.exif.empty();
        *warning = "the Exif data (" +
                   std::to_string(tooLargeHere ? image.exif.size() : image.exifDroppedBytes) +
                   " bytes, more than the " +
                   std::to_string(tooLargeHere ? room : kLargestExif) + " that " +
                   (tooLargeHere ? std::string(placeName) + " holds" : std::string("are kept")) +
                   ") is not kept";
        if (image.orientation != kUprightOrientation) {
            *warning += "; its orientation (" + OrientationText(image.orientation) +
                        ") is kept alone";
        }
    }
    return image.orientation != kUprightOrientation ? OrientationExif(image.orientation)
                                                    : Bytes{};
}

}  // namespace mirrowen_cli
