// SPDX-License-Identifier: MIT
// PNG chunks and JPEG application markers, put into files and found in them
// by the tests' own code: a reader and writer of metadata that shares
// nothing with the command's codecs. The PNG chunk layout (length, type,
// data, CRC-32 of type and data) and the JPEG marker layout (0xFF, marker,
// big-endian length including itself) are those of the two formats.
#ifndef MIRROWEN_TESTS_CLI_CONVERT_IMAGE_BLOCKS_H
#define MIRROWEN_TESTS_CLI_CONVERT_IMAGE_BLOCKS_H

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scratch_directory.h"

namespace mirrowen_test {

inline std::uint32_t BigEndian32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

inline void PutBigEndian32(Bytes* bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes->push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A chunk of `type` (four letters) and `data`.
struct PngChunk {
    std::string type;
    Bytes data;
};

constexpr std::size_t kPngSignatureBytes = 8;

// The data of every chunk of `type` in a PNG file, in file order.
inline std::vector<Bytes> PngChunks(const Bytes& png, const std::string& type) {
    std::vector<Bytes> found;
    std::size_t at = kPngSignatureBytes;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = BigEndian32(png, at);
        if (at + 12 + length > png.size()) {
            break;
        }
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == type) {
            found.emplace_back(png.begin() + at + 8, png.begin() + at + 8 + length);
        }
        at += 12 + length;
    }
    return found;
}

// `chunks` appended to `png`, each with its length and CRC.
inline void AppendPngChunks(Bytes* png, const std::vector<PngChunk>& chunks) {
    for (const PngChunk& chunk : chunks) {
        PutBigEndian32(png, static_cast<std::uint32_t>(chunk.data.size()));
        Bytes typed(chunk.type.begin(), chunk.type.end());
        typed.insert(typed.end(), chunk.data.begin(), chunk.data.end());
        png->insert(png->end(), typed.begin(), typed.end());
        PutBigEndian32(png, static_cast<std::uint32_t>(
                                crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    }
}

// `png` with `chunks` put right after its IHDR chunk (which comes first).
inline Bytes WithPngChunks(const Bytes& png, const std::vector<PngChunk>& chunks) {
    const std::size_t afterHeader = kPngSignatureBytes + 12 + BigEndian32(png, kPngSignatureBytes);
    Bytes result(png.begin(), png.begin() + afterHeader);
    AppendPngChunks(&result, chunks);
    result.insert(result.end(), png.begin() + afterHeader, png.end());
    return result;
}

// `png` with `chunks` put right before its IEND chunk (which comes last),
// after the image data.
inline Bytes WithPngChunksAtEnd(const Bytes& png, const std::vector<PngChunk>& chunks) {
    const std::size_t end = png.size() - 12;
    Bytes result(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(end));
    AppendPngChunks(&result, chunks);
    result.insert(result.end(), png.begin() + static_cast<std::ptrdiff_t>(end), png.end());
    return result;
}

// The types of a PNG file's chunks, in file order.
inline std::vector<std::string> PngChunkTypes(const Bytes& png) {
    std::vector<std::string> types;
    std::size_t at = kPngSignatureBytes;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = BigEndian32(png, at);
        types.emplace_back(png.begin() + at + 4, png.begin() + at + 8);
        at += 12 + length;
    }
    return types;
}

// `jpeg` with an APPn marker (n from 0 to 15) holding `data` right after its
// start-of-image marker.
inline Bytes WithJpegMarker(const Bytes& jpeg, int n, const Bytes& data) {
    Bytes result(jpeg.begin(), jpeg.begin() + 2);
    result.push_back(0xFF);
    result.push_back(static_cast<std::uint8_t>(0xE0 + n));
    const std::size_t length = data.size() + 2;
    result.push_back(static_cast<std::uint8_t>(length >> 8));
    result.push_back(static_cast<std::uint8_t>(length));
    result.insert(result.end(), data.begin(), data.end());
    result.insert(result.end(), jpeg.begin() + 2, jpeg.end());
    return result;
}

// A small Exif structure (a little-endian TIFF header and one directory
// with an Artist entry, and an Orientation entry before it when
// `orientation` is not 0), as a camera or an editor writes it.
inline Bytes TestExif(std::uint16_t orientation = 0) {
    const std::string artist = "The Mirrowen authors";
    Bytes exif = {'I', 'I', 42, 0, 8, 0, 0, 0};  // byte order, 42, first directory at 8
    auto put16 = [&exif](std::uint16_t v) {
        exif.push_back(static_cast<std::uint8_t>(v));
        exif.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&exif](std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) {
            exif.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    const std::uint32_t count = static_cast<std::uint32_t>(artist.size() + 1);
    const std::uint16_t entries = orientation != 0 ? 2 : 1;
    put16(entries);
    if (orientation != 0) {
        put16(0x0112);  // Orientation
        put16(3);       // SHORT
        put32(1);
        put16(orientation);
        put16(0);
    }
    put16(0x013B);  // Artist
    put16(2);       // ASCII
    put32(count);
    put32(8 + 2 + 12 * std::uint32_t{entries} + 4);  // its text, after the directory
    put32(0);                                          // no next directory
    exif.insert(exif.end(), artist.begin(), artist.end());
    exif.push_back(0);
    return exif;
}

}  // namespace mirrowen_test

#endif
