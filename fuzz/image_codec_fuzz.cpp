// SPDX-License-Identifier: MIT
// The command's image decoders (bitmaps of every form, PNG, JPEG, TIFF)
// through the codec interface over arbitrary bytes, with a pixel limit of
// kMaxPixels, and the decoded images written again.
//
// Input: a selector byte, then the file. Bits 0-1 pick the decoder (bitmap,
// PNG, JPEG, TIFF; an input for a format this build lacks is skipped),
// whatever the file's signature, so that a mutated file stays with its
// decoder; bit 2 asks for metadata first (the look-ahead for what follows
// the pixels); bit 3 has the bytes come as from a pipe, in pieces of 1, 3,
// 64 or 65536 bytes (bits 6-7), with no size and no seeking (not for TIFF,
// whose decoder seeks); bits 4-5 give the band's capacity (as the command
// chooses it, or 1, 2 or 7 rows). A PNG file's chunks get their CRC-32
// recomputed first, as a mutation never does, so that mutated chunks
// reach the decoder rather than libpng's CRC check. The decoder reads a
// heap block of exactly the file's size, so AddressSanitizer sees any read
// past it.
//
// Checked for every image decoded whole: it is within the pixel limit, and
// each band came as full as it could; its Exif data is a TIFF structure;
// written by its own format's encoder and decoded again it gives the same
// pixels and alpha (a JPEG: the same size), the same Exif data and
// orientation; an image turned, written as JPEG, keeps its orientation
// (with the orientation alone when the Exif data is too large); without
// alpha, written as a 24-bit bitmap and decoded again, the same pixels. A
// PNG file gives the same Exif data with the look-ahead and without. For a
// bitmap also: decoding it from a pipe and from memory gives the same
// result, its embedded profile the bytes where its header
// places it; RLE data that decodes places no pixel outside the image
// (restated here); rewritten in its own form with a pass that changes
// nothing it is the file's bytes up to the end of what it keeps, and with a
// converting pass its pixels decode as BmpBufferConvert converts them (bit
// fields as far as their bits go).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if MIRROWEN_FUZZ_PNG
#include <zlib.h>
#endif

#include "cli/convert/pixel_pass.h"
#include "cli/formats/bitmap/bitmap_codec.h"
#include "cli/formats/bitmap/bitmap_form.h"
#include "cli/formats/bitmap/bitmap_rewrite.h"
#include "cli/formats/codec_table.h"
#include "cli/formats/core/exif_orientation.h"
#include "fuzz_input.h"
#include "mirrowen.h"

namespace {

using mirrowen_cli::Bytes;
using mirrowen_cli::ByteSource;
using mirrowen_cli::ImageCodec;
using mirrowen_cli::ImageFormat;
using mirrowen_cli::ImageInfo;
using mirrowen_cli::PixelBand;
using mirrowen_fuzz::Check;

// Few enough pixels that every image is cheap to hold; enough for rows
// longer than a band and bands of many rows.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 16;

constexpr ImageFormat kFormats[] = {ImageFormat::kBitmap, ImageFormat::kPng, ImageFormat::kJpeg,
                                    ImageFormat::kTiff};
constexpr std::size_t kCapacities[] = {0, 1, 2, 7};  // 0: PixelBand::RowsFor
constexpr std::size_t kPipePieces[] = {1, 3, 64, 65536};

// Bytes as a pipe hands them out: at most `pieces` a read, no size, no
// seeking.
class PipeSource : public ByteSource {
public:
    PipeSource(const std::uint8_t* data, std::size_t size, std::size_t pieces)
        : data_(data), size_(size), pieces_(pieces) {}
    std::int64_t Read(std::uint8_t* data, std::size_t size) override {
        const std::size_t count = std::min({size, pieces_, size_ - at_});
        std::copy(data_ + at_, data_ + at_ + count, data);
        at_ += count;
        return static_cast<std::int64_t>(count);
    }
    bool seekable() const override { return false; }
    bool Seek(std::uint64_t) override { return false; }
    std::uint64_t position() const override { return at_; }
    std::int64_t size() const override { return -1; }
    const std::string& error() const override { return error_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pieces_;
    std::size_t at_ = 0;
    std::string error_;
};

class MemorySink : public mirrowen_cli::ByteSink {
public:
    bool Write(const std::uint8_t* data, std::size_t size) override {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    }
    const std::string& error() const override { return error_; }
    Bytes bytes;

private:
    std::string error_;
};

// A decoded image: its rows in the decoder's order, 3 bytes of blue, green
// and red a pixel, and alpha rows when it has alpha.
struct Image {
    bool ok = false;
    ImageInfo info;
    Bytes bgr;
    Bytes alpha;
};

Image Decode(const ImageCodec& codec, ByteSource& source, bool metadataFirst,
             std::size_t capacity) {
    Image image;
    std::string refusal;
    const std::unique_ptr<mirrowen_cli::ImageDecoder> decoder =
        codec.decoder(source, {kMaxPixels, metadataFirst});
    if (!decoder->Start(&image.info, &refusal)) {
        Check(!refusal.empty(), "a refusal says why");
        return image;
    }
    const ImageInfo& info = image.info;
    Check(info.width >= 0 && info.height >= 0 &&
              static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height) <=
                  kMaxPixels,
          "an image within the pixel limit");
    const std::size_t width = static_cast<std::size_t>(info.width);
    const std::size_t height = static_cast<std::size_t>(info.height);
    PixelBand band(info.width, info.alpha,
                   capacity == 0 ? PixelBand::RowsFor(info.width) : capacity);
    for (std::size_t done = 0; done < height;) {
        if (!decoder->ReadRows(&band, &refusal)) {
            Check(!refusal.empty(), "a refusal says why");
            return image;
        }
        Check(band.rows() == std::min(band.capacity(), height - done),
              "as many rows as the band holds or as are left");
        for (std::size_t r = 0; r < band.rows(); ++r) {
            image.bgr.insert(image.bgr.end(), band.bgr(r), band.bgr(r) + 3 * width);
            if (info.alpha) {
                image.alpha.insert(image.alpha.end(), band.alphaRow(r), band.alphaRow(r) + width);
            }
        }
        done += band.rows();
    }
    if (!decoder->Finish(&image.info, &refusal)) {
        Check(!refusal.empty(), "a refusal says why");
        return image;
    }
    image.ok = true;
    return image;
}

Image DecodeBytes(const ImageCodec& codec, const Bytes& bytes) {
    mirrowen_cli::MemorySource source(bytes.data(), bytes.size());
    return Decode(codec, source, false, 0);
}

// `rows` (`height` rows of `rowBytes`) in the other order.
Bytes Reversed(const Bytes& rows, std::size_t rowBytes, std::size_t height) {
    Bytes out(rows.size());
    for (std::size_t y = 0; y < height; ++y) {
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y * rowBytes), rowBytes,
                    out.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * rowBytes));
    }
    return out;
}

// The image's colour or alpha rows (none without alpha), top row first.
Bytes TopDown(const Image& image, const Bytes& rows, std::size_t bytesPerPixel) {
    const std::size_t rowBytes = bytesPerPixel * static_cast<std::size_t>(image.info.width);
    return image.info.bottomUp && !rows.empty()
               ? Reversed(rows, rowBytes, static_cast<std::size_t>(image.info.height))
               : rows;
}

bool SamePixels(const Image& a, const Image& b) {
    return a.info.width == b.info.width && a.info.height == b.info.height &&
           a.info.alpha == b.info.alpha && TopDown(a, a.bgr, 3) == TopDown(b, b.bgr, 3) &&
           TopDown(a, a.alpha, 1) == TopDown(b, b.alpha, 1);
}

// The image written by `codec`'s encoder, its rows in the order that codec
// wants; false when the encoder refuses.
bool Encode(const ImageCodec& codec, const Image& image, Bytes* out) {
    MemorySink sink;
    const std::unique_ptr<mirrowen_cli::ImageEncoder> encoder = codec.encoder(sink);
    std::vector<std::string> notes;
    std::string refusal;
    if (!encoder->Start(image.info, &notes, &refusal)) {
        return false;
    }
    const std::size_t width = static_cast<std::size_t>(image.info.width);
    const std::size_t height = static_cast<std::size_t>(image.info.height);
    const bool reverse = image.info.bottomUp != codec.bottomUp;
    PixelBand band(image.info.width, image.info.alpha, PixelBand::RowsFor(image.info.width));
    for (std::size_t done = 0; done < height;) {
        const std::size_t count = std::min(band.capacity(), height - done);
        for (std::size_t r = 0; r < count; ++r) {
            const std::size_t y = reverse ? height - 1 - (done + r) : done + r;
            std::copy_n(image.bgr.begin() + static_cast<std::ptrdiff_t>(3 * width * y),
                        3 * width, band.bgr(r));
            if (image.info.alpha) {
                std::copy_n(image.alpha.begin() + static_cast<std::ptrdiff_t>(width * y), width,
                            band.alphaRow(r));
            }
        }
        band.SetRows(count);
        if (!encoder->WriteRows(band, &refusal)) {
            return false;
        }
        done += count;
    }
    std::vector<std::string> warnings;
    if (!encoder->Finish(image.info, &warnings, &refusal)) {
        return false;
    }
    out->swap(sink.bytes);
    return true;
}

// Written by its own format's encoder, which must take every image its
// decoder gives that it does not refuse up front, and decoded again.
void CheckOwnFormat(const ImageCodec& codec, const Image& image) {
    if (!codec.refusal(image.info).empty()) {
        return;
    }
    Bytes written;
    Check(Encode(codec, image, &written), "the format's encoder writes what its decoder read");
    const Image again = DecodeBytes(codec, written);
    Check(again.ok, "what the encoder wrote is read again");
    if (codec.format == ImageFormat::kJpeg) {
        Check(again.info.width == image.info.width && again.info.height == image.info.height,
              "a JPEG written again has the same size");
        Check(again.info.exif == image.info.exif &&
                  again.info.orientation == image.info.orientation,
              "a JPEG written again, the same Exif data and orientation");
        return;
    }
    Check(SamePixels(image, again), "written again the same pixels and alpha");
    Check(again.info.exif == image.info.exif && again.info.orientation == image.info.orientation,
          "written again, the same Exif data and orientation");
}

// A turned image written as JPEG, decoded again: the same orientation.
void CheckOrientationInJpeg(const Image& image) {
    const ImageCodec* jpeg = mirrowen_cli::FindCodec(ImageFormat::kJpeg);
    if (jpeg == nullptr || image.info.orientation == mirrowen_cli::kUprightOrientation ||
        !jpeg->refusal(image.info).empty()) {
        return;
    }
    Bytes written;
    Check(Encode(*jpeg, image, &written), "JPEG holds an image without alpha");
    const Image again = DecodeBytes(*jpeg, written);
    Check(again.ok && again.info.orientation == image.info.orientation,
          "written as JPEG, the same orientation");
}

// Written as a 24-bit bitmap, the format that holds every image without
// alpha exactly, and decoded again.
void CheckAsBitmap(const Image& image) {
    if (image.info.alpha) {
        return;
    }
    Bytes written;
    Check(Encode(mirrowen_cli::kBitmapCodec, image, &written), "a bitmap holds any image");
    const Image again = DecodeBytes(mirrowen_cli::kBitmapCodec, written);
    Check(again.ok && SamePixels(image, again), "as a bitmap the same pixels");
}

class NoChange : public mirrowen_cli::PixelPass {
public:
    bool Convert(PixelBand*, std::string*) override { return true; }
};

// `bgr` as BmpBufferConvert converts it at `conversion`: every pixel one
// row, since each pixel is converted on its own.
Bytes Converted(Bytes bgr, const mirrowen_cli::Conversion& conversion) {
    const BmpBuffer row = {static_cast<std::int32_t>(bgr.size() / 3), 1, 24, bgr.data()};
    RgbTriple factors = conversion.factors;
    Check(bgr.empty() || BmpBufferConvert(&row, &factors, conversion.cct) == MIRROWEN_OK,
          "BmpBufferConvert takes the pixels");
    return bgr;
}

// Whether the first `rows` rows of RLE data place no pixel outside the
// image: no absolute run and no move past a row's end, no move past the
// last row (the rule restated here, as the reference; runs of one index
// may pass a row's end, cut off there).
bool RleKeepsInside(const std::uint8_t* d, std::size_t n, bool four, std::uint64_t width,
                    std::uint64_t rows) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    for (std::size_t i = 0; i + 1 < n && y < rows;) {
        const std::uint8_t count = d[i];
        const std::uint8_t value = d[i + 1];
        i += 2;
        if (count > 0) {
            x += count;
        } else if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // a move right and up
            if (i + 1 >= n) {
                return true;
            }
            x += d[i];
            y += d[i + 1];
            i += 2;
            if (x > width || (d[i - 1] > 0 && y >= rows)) {
                return false;
            }
        } else {  // an absolute run, padded to 16 bits
            x += value;
            if (x > width) {
                return false;
            }
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            i += bytes + bytes % 2;
        }
    }
    return true;
}

// The bitmap rewritten in its own form: unchanged, the bytes it keeps; and
// converted, the pixels converted, a bit field's as far as its bits go
// (it is narrowed by truncation, and widened again with its bits on top).
void CheckRewrite(const std::uint8_t* data, std::size_t size, const Image& image) {
    const mirrowen_cli::BitmapForm form = mirrowen_cli::ExamineBitmapForm(
        data, std::min(size, mirrowen::kBitmapHeadBytes), static_cast<std::int64_t>(size));
    Check(form.converted(), "a bitmap that decodes has a form that converts");
    const mirrowen::BitmapLayout& layout = form.layout;
    if (form.pixels == mirrowen_cli::BitmapPixels::kRle8 ||
        form.pixels == mirrowen_cli::BitmapPixels::kRle4) {
        Check(RleKeepsInside(data + layout.pixelOffset, layout.rowsEnd - layout.pixelOffset,
                             form.pixels == mirrowen_cli::BitmapPixels::kRle4,
                             static_cast<std::uint64_t>(layout.width), form.rows),
              "RLE data that decodes keeps to the image");
    }
    Check(image.info.iccProfile ==
              (layout.profileEmbedded ? Bytes(data + layout.profileStart, data + layout.profileEnd)
                                      : Bytes()),
          "a bitmap's embedded profile is the bytes where its header places it");
    const mirrowen_cli::DecodeOptions options = {kMaxPixels, false};
    std::string refusal;
    {
        mirrowen_cli::MemorySource source(data, size);
        MemorySink sink;
        NoChange pass;
        Check(mirrowen_cli::RewriteBitmap(source, sink, options, pass, &refusal),
              "a bitmap that decodes is rewritten");
        Check(form.layout.carriedEnd <= size &&
                  sink.bytes == Bytes(data, data + form.layout.carriedEnd),
              "rewritten unchanged, the bytes the file keeps");
    }
    mirrowen_cli::Conversion conversion;
    conversion.cct = 3200;
    conversion.factors = {0.7, 0.58, 0.35};
    mirrowen_cli::MemorySource source(data, size);
    MemorySink sink;
    mirrowen_cli::LibraryPass pass(conversion);
    Check(mirrowen_cli::RewriteBitmap(source, sink, options, pass, &refusal),
          "a bitmap that decodes is rewritten converted");
    const Image again = DecodeBytes(mirrowen_cli::kBitmapCodec, sink.bytes);
    Check(again.ok && again.info.width == image.info.width &&
              again.info.height == image.info.height && again.alpha == image.alpha,
          "rewritten converted, the same image and alpha");
    const Bytes expected = Converted(image.bgr, conversion);
    const bool fields = form.pixels == mirrowen_cli::BitmapPixels::kMasked;
    const int bits[3] = {fields ? form.blue.bits : 8, fields ? form.green.bits : 8,
                         fields ? form.red.bits : 8};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int shift = 8 - bits[i % 3];
        Check((again.bgr[i] >> shift) == (expected[i] >> shift),
              "rewritten converted, BmpBufferConvert's pixels");
    }
}

// libpng's limit on the data of a chunk other than IDAT, which it only
// warns about: it then allocates the declared size all the same, up to
// 2 GiB for a chunk of a few bytes (its memory, not the codec's: such
// files are skipped, so that -malloc_limit_mb holds the codecs to less).
// Not for eXIf, which libpng skips and the codec reads itself.
constexpr std::uint32_t kPngChunkLimit = 8000000;

// Each whole chunk of a PNG file (length, type, data, CRC-32 of type and
// data) with its CRC-32 recomputed, up to the first chunk that the file
// cuts. False when a chunk other than IDAT and eXIf declares more data
// than kPngChunkLimit.
bool PreparePng(Bytes* png) {
#if MIRROWEN_FUZZ_PNG
    auto get = [png](std::size_t at) {
        return std::uint32_t{(*png)[at]} << 24 | std::uint32_t{(*png)[at + 1]} << 16 |
               std::uint32_t{(*png)[at + 2]} << 8 | (*png)[at + 3];
    };
    for (std::size_t at = 8; at + 8 <= png->size();) {
        const std::uint64_t length = get(at);
        if (length > kPngChunkLimit && std::memcmp(png->data() + at + 4, "IDAT", 4) != 0 &&
            std::memcmp(png->data() + at + 4, "eXIf", 4) != 0) {
            return false;
        }
        if (at + 12 > png->size() || length > png->size() - at - 12) {
            return true;
        }
        const std::size_t end = at + 8 + static_cast<std::size_t>(length);
        const uLong crc = crc32(0, png->data() + at + 4, static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i) {
            (*png)[end + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        }
        at = end + 4;
    }
#else
    (void)png;
#endif
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t selector = data[0];
    const ImageCodec* codec = mirrowen_cli::FindCodec(kFormats[selector & 3]);
    if (codec == nullptr) {
        return 0;
    }
    const bool metadataFirst = (selector & 4) != 0;
    const bool pipe = (selector & 8) != 0 && !codec->decoderSeeks;
    const std::size_t capacity = kCapacities[(selector >> 4) & 3];
    const std::size_t pieces = kPipePieces[(selector >> 6) & 3];
    Bytes copy(data + 1, data + size);
    if (codec->format == ImageFormat::kPng && !PreparePng(&copy)) {
        return 0;
    }
    const std::uint8_t* file = copy.data();
    const std::size_t fileSize = copy.size();

    mirrowen_cli::MemorySource memory(file, fileSize);
    PipeSource piped(file, fileSize, pieces);
    ByteSource& source = pipe ? static_cast<ByteSource&>(piped) : memory;
    const Image image = Decode(*codec, source, metadataFirst, capacity);
    const bool bitmap = codec->format == ImageFormat::kBitmap;
    if (bitmap) {
        // The same bytes the other way: from memory, or from a pipe.
        mirrowen_cli::MemorySource otherMemory(file, fileSize);
        PipeSource otherPipe(file, fileSize, pieces);
        ByteSource& other = pipe ? static_cast<ByteSource&>(otherMemory) : otherPipe;
        const Image twin = Decode(*codec, other, metadataFirst, 0);
        Check(twin.ok == image.ok, "a bitmap decodes from a pipe exactly when from memory");
        Check(!image.ok || (SamePixels(image, twin) && image.info.bottomUp == twin.info.bottomUp &&
                            image.info.iccProfile == twin.info.iccProfile),
              "a bitmap from a pipe gives what it gives from memory");
    }
    if (!image.ok) {
        return 0;
    }
    Check(image.info.exif.empty() || mirrowen_cli::IsTiffData(image.info.exif),
          "Exif data kept is a TIFF structure");
    if (codec->format == ImageFormat::kPng) {
        // The eXIf chunk taken as libpng reads, or by the look ahead.
        mirrowen_cli::MemorySource otherMemory(file, fileSize);
        const Image twin = Decode(*codec, otherMemory, !metadataFirst, 0);
        Check(twin.ok && twin.info.exif == image.info.exif &&
                  twin.info.orientation == image.info.orientation,
              "a PNG file gives the same Exif data with the look ahead and without");
    }
    CheckAsBitmap(image);
    CheckOrientationInJpeg(image);
    if (bitmap) {
        CheckRewrite(file, fileSize, image);
    } else {
        CheckOwnFormat(*codec, image);
    }
    return 0;
}
