// SPDX-License-Identifier: MIT
// PNG through libpng, a row at a time. 8-bit RGB and RGBA are read as they
// are; gray is expanded to RGB, a palette to its colours, and a
// transparent colour or palette entries to an alpha channel. 16-bit images
// are refused: the library converts 8 bits per channel. An interlaced file
// is read whole (its rows come in seven passes), up to a stated limit and
// only when the file is long enough for what its header declares. The ICC
// profile, the resolution, Exif data (before or after the pixels, exactly
// one eXIf chunk written, read and written in bulk: png_exif_chunk.h) and
// the sRGB, gamma and chromaticity chunks are kept.
//
// libpng reports an error through OnError, which longjmps back to the
// RunLibraryStep that made the libpng call (see library_step.h). The
// callbacks the jump passes over hold nothing: ReadData and WriteData call
// png_error only after the source, the sink or the Exif tap has returned.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "cli/formats/codecs.h"
#include "cli/formats/core/exif_orientation.h"
#include "cli/formats/core/library_step.h"
#include "cli/formats/core/reader_checks.h"
#include "cli/formats/png_exif_chunk.h"

namespace mirrowen_cli {

namespace {

// Where the first chunk starts, after the signature.
constexpr std::uint64_t kFirstChunk = 8;
// The largest width and height a PNG file can give; SizeRefusal judges them.
constexpr png_uint_32 kLargestDimension = 0x7FFFFFFF;
// The most data a chunk holds.
constexpr png_uint_32 kLargestChunk = 0x7FFFFFFF;
// The block in which a look ahead reads an eXIf chunk.
constexpr std::size_t kLookAheadBlock = std::size_t{64} << 10;
// The most bytes of pixels held for an interlaced image.
constexpr std::uint64_t kMaxInterlacedBytes = std::uint64_t{256} << 20;
// What Deflate data inflates to at most, per byte: a match of 258 bytes
// takes at least 2 bits (RFC 1951), so about 1032 times its size.
constexpr std::uint64_t kMostInflation = 1032;

// What the callbacks share with the code that calls libpng.
struct PngIo {
    ByteSource* source = nullptr;
    ByteSink* sink = nullptr;
    PngExifTap tap;       // the eXIf chunk among the bytes read
    bool ended = false;   // the source ended before libpng was done
    bool failed = false;  // reading the source failed
    char error[256] = "";
};

void OnError(png_structp png, png_const_charp message) {
    PngIo* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::strncpy(io->error, message, sizeof io->error - 1);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, png_size_t length) {
    PngIo* io = static_cast<PngIo*>(png_get_io_ptr(png));
    const std::int64_t got = ReadUpTo(*io->source, data, length);
    if (got < 0) {
        io->failed = true;
        png_error(png, "the file cannot be read");
    }
    if (static_cast<png_size_t>(got) != length) {
        io->ended = true;
        png_error(png, "the file ends early");
    }
    bool held = true;
    try {
        io->tap.Take(data, length);
    } catch (const std::bad_alloc&) {
        held = false;  // the jump waits until the exception is over
    }
    if (!held) {
        png_error(png, "not enough memory for its Exif data");
    }
}

void WriteData(png_structp png, png_bytep data, png_size_t length) {
    PngIo* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (!io->sink->Write(data, length)) {
        png_error(png, "the output cannot be written");
    }
}

void Flush(png_structp) {}

// libpng's structures for one image, with an info structure for the chunks
// after the pixels; destroyed on every way out. Read or write: the one
// difference is which of libpng's create and destroy calls they take.
template <bool kWrite>
class PngGuard {
public:
    explicit PngGuard(PngIo* io)
        : png_(kWrite ? png_create_write_struct(PNG_LIBPNG_VER_STRING, io, OnError, OnWarning)
                      : png_create_read_struct(PNG_LIBPNG_VER_STRING, io, OnError, OnWarning)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr),
          end_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
    ~PngGuard() {
        if (kWrite) {
            png_destroy_info_struct(png_, &end_);
            png_destroy_write_struct(&png_, &info_);
        } else {
            png_destroy_read_struct(&png_, &info_, &end_);
        }
    }
    PngGuard(const PngGuard&) = delete;
    PngGuard& operator=(const PngGuard&) = delete;
    bool made() const { return info_ != nullptr && end_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }
    png_infop end() const { return end_; }

private:
    png_structp png_;
    png_infop info_;
    png_infop end_;
};
using PngReadGuard = PngGuard<false>;
using PngWriteGuard = PngGuard<true>;

// The chunks before the pixels.
void ReadMetadata(png_structp png, png_infop info, ImageInfo* image) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0) {
        image->iccProfile.assign(profile, profile + length);
        image->iccName = name;
    }
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit) != 0 && x > 0 && y > 0) {
        image->resolution = {unit == PNG_RESOLUTION_METER ? Resolution::Unit::kPerMetre
                                                          : Resolution::Unit::kAspectOnly,
                             static_cast<double>(x), static_cast<double>(y)};
    }
    int intent = 0;
    if (png_get_sRGB(png, info, &intent) != 0) {
        image->pngIntent = intent;
    }
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma) != 0) {
        image->pngGamma = gamma;
    }
    png_fixed_point c[8] = {};
    if (png_get_cHRM_fixed(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) !=
        0) {
        image->pngChromaticities.assign(c, c + 8);
    }
}

// The eXIf chunk of `length` data bytes from the source's position on into
// `image`, when the file holds it whole and its CRC matches; read in blocks.
void ReadExifChunk(ByteSource& source, std::uint32_t length, ImageInfo* image) {
    const std::int64_t size = source.size();
    const std::int64_t left =
        size < 0 ? -1 : std::max<std::int64_t>(0, size - std::int64_t(source.position()));
    if (left >= 0 && std::int64_t{length} + 4 > left) {
        return;  // cut short, which libpng reports when it gets there
    }
    ExifChunkData chunk;
    chunk.Begin(length, left);
    Bytes block(std::min<std::size_t>(length, kLookAheadBlock));
    for (std::uint32_t done = 0; done < length;) {
        const std::size_t piece = std::min<std::size_t>(block.size(), length - done);
        if (ReadUpTo(source, block.data(), piece) != std::int64_t(piece)) {
            return;
        }
        chunk.Add(block.data(), piece);
        done += static_cast<std::uint32_t>(piece);
    }
    std::uint8_t crc[4];
    if (ReadUpTo(source, crc, sizeof crc) == 4 && chunk.Matches(BigEndian32(crc))) {
        chunk.KeepInto(image);
    }
}

// An eXIf chunk after the image data, found by walking the chunks (length,
// type, data, CRC-32 of type and data) from the first; the position is
// restored. False only when the source fails.
bool LookAheadForExif(ByteSource& source, ImageInfo* image) {
    const std::uint64_t back = source.position();
    std::uint64_t at = kFirstChunk;
    bool pastData = false;
    for (;;) {
        std::uint8_t head[8];
        if (!source.Seek(at) || ReadUpTo(source, head, sizeof head) != 8) {
            break;
        }
        const std::uint32_t length = BigEndian32(head);
        const bool idat = std::memcmp(head + 4, "IDAT", 4) == 0;
        if (std::memcmp(head + 4, "IEND", 4) == 0 || length > 0x7FFFFFFFu) {
            break;
        }
        if (pastData && !idat && std::memcmp(head + 4, "eXIf", 4) == 0) {
            ReadExifChunk(source, length, image);
            break;
        }
        pastData = pastData || idat;
        at += std::uint64_t{length} + 12;
    }
    return source.Seek(back);
}

// The bytes of an interlaced image's data before compression: in each of
// Adam7's seven passes (their first column and row, and their steps), each
// row's filter byte and pixels.
std::uint64_t InterlacedDataBytes(std::uint64_t width, std::uint64_t height,
                                  std::uint64_t bitsPerPixel) {
    static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t bytes = 0;
    for (const auto& pass : kPasses) {
        const std::uint64_t columns = width > std::uint64_t(pass[0])
                                          ? (width - pass[0] + pass[2] - 1) / pass[2]
                                          : 0;
        const std::uint64_t rows =
            height > std::uint64_t(pass[1]) ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
        if (columns > 0) {
            bytes += rows * (1 + (columns * bitsPerPixel + 7) / 8);
        }
    }
    return bytes;
}

class PngDecoder : public ImageDecoder {
public:
    PngDecoder(ByteSource& source, const DecodeOptions& options)
        : options_(options), guard_(&io_) {
        io_.source = &source;
        io_.tap.SetFileSize(source.size());
    }

    bool Start(ImageInfo* info, std::string* refusal) override {
        if (!guard_.made()) {
            *refusal = "cannot be read: not enough memory";
            return false;
        }
        png_structp png = guard_.png();
        png_infop pngInfo = guard_.info();
        PngIo* io = &io_;
        if (!RunLibraryStep(png_jmpbuf(png), [png, pngInfo, io] {
                png_set_read_fn(png, io, ReadData);
                png_set_user_limits(png, kLargestDimension, kLargestDimension);
                // Skipped by libpng, in blocks; the tap takes it.
                static const png_byte kExifName[] = "eXIf";
                png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kExifName, 1);
                png_read_info(png, pngInfo);
            })) {
            return Failed(refusal);
        }
        const png_uint_32 width = png_get_image_width(png, pngInfo);
        const png_uint_32 height = png_get_image_height(png, pngInfo);
        const int depth = png_get_bit_depth(png, pngInfo);
        const int type = png_get_color_type(png, pngInfo);
        *refusal = SizeRefusal(width, height, options_.maxPixels);
        if (!refusal->empty()) {
            return false;
        }
        if (depth == 16) {
            *refusal = "has 16 bits per channel; only 8-bit images can be converted (save it "
                       "with 8 bits per channel first)";
            return false;
        }
        ReadMetadata(png, pngInfo, info);
        io_.tap.Deliver(info);
        if (type == PNG_COLOR_TYPE_PALETTE) {
            info->notes.push_back("its palette written as RGB");
        }
        if (png_get_valid(png, pngInfo, PNG_INFO_tRNS) != 0) {
            info->notes.push_back("its transparent " +
                                  std::string(type == PNG_COLOR_TYPE_PALETTE ? "palette entries"
                                                                             : "colour") +
                                  " kept as an alpha channel");
        }
        const bool gray = (type & PNG_COLOR_MASK_COLOR) == 0;
        if (gray) {
            info->notes.push_back(std::to_string(depth) + "-bit gray written as RGB");
            if (IsGrayProfile(info->iccProfile)) {
                info->iccProfile.clear();
                info->notes.push_back("its gray ICC profile dropped");
            }
        }
        const std::uint64_t bitsPerPixel =
            std::uint64_t(depth) * png_get_channels(png, pngInfo);
        int passes = 1;
        if (!RunLibraryStep(png_jmpbuf(png), [png, pngInfo, gray, &passes] {
                if (gray) {
                    png_set_gray_to_rgb(png);
                }
                png_set_expand(png);  // palette to RGB, gray below 8 bits to 8, tRNS to alpha
                png_set_bgr(png);     // the library's order
                passes = png_set_interlace_handling(png);
                png_read_update_info(png, pngInfo);
            })) {
            return Failed(refusal);
        }
        channels_ = png_get_channels(png, pngInfo);
        info->width = static_cast<std::int32_t>(width);
        info->height = static_cast<std::int32_t>(height);
        info->alpha = channels_ == 4;
        // The look-ahead only when no eXIf chunk came before the pixels: one
        // that did is the file's, as without the look-ahead, even when it
        // holds no TIFF data, and a later one a duplicate.
        if (options_.metadataFirst && io_.tap.wanted() && io_.source->seekable()) {
            if (!LookAheadForExif(*io_.source, info)) {
                *refusal = "cannot be read: " + io_.source->error();
                return false;
            }
            if (!info->exif.empty() || info->exifDroppedBytes > 0) {
                io_.tap.Stop();  // read already: not held twice
            }
        }
        rowBytes_ = static_cast<std::size_t>(width) * channels_;
        if (channels_ == 4) {
            row_.reset(new std::uint8_t[rowBytes_]);
        }
        if (passes > 1) {
            // Interlaced: the seven passes fill the whole image, kept here
            // (its pages untouched until libpng writes them), within the
            // limit and what the file's length can hold.
            const std::uint64_t wholeBytes = std::uint64_t(rowBytes_) * height;
            if (wholeBytes > kMaxInterlacedBytes) {
                *refusal = "is an interlaced PNG image, whose " + std::to_string(wholeBytes) +
                           " bytes of pixels are held whole, more than the " +
                           std::to_string(kMaxInterlacedBytes) +
                           " allowed; only smaller ones can be converted";
                return false;
            }
            const std::uint64_t data = InterlacedDataBytes(width, height, bitsPerPixel);
            const std::int64_t size = io_.source->size();
            if (size >= 0 && std::uint64_t(size) < data / kMostInflation) {
                *refusal = "is cut short: its " + std::to_string(size) +
                           " bytes cannot hold the " + std::to_string(data) +
                           " bytes of image data its header declares";
                return false;
            }
            whole_.reset(new (std::nothrow) std::uint8_t[rowBytes_ * height]);
            if (!whole_) {
                *refusal = "cannot be read: not enough memory for its " +
                           std::to_string(rowBytes_ * height) + " bytes of interlaced pixels";
                return false;
            }
            std::unique_ptr<png_bytep[]> rows(new png_bytep[height]);
            for (png_uint_32 y = 0; y < height; ++y) {
                rows[y] = whole_.get() + y * rowBytes_;
            }
            const png_bytepp first = rows.get();
            if (!RunLibraryStep(png_jmpbuf(png), [png, first] { png_read_image(png, first); })) {
                return Failed(refusal);
            }
        }
        height_ = height;
        return true;
    }

    bool ReadRows(PixelBand* band, std::string* refusal) override {
        png_structp png = guard_.png();
        const std::size_t count = std::min<std::size_t>(band->capacity(), height_ - done_);
        for (std::size_t r = 0; r < count; ++r) {
            png_bytep row = channels_ == 3 ? band->bgr(r) : row_.get();
            if (whole_) {
                std::memcpy(row, whole_.get() + (done_ + r) * rowBytes_, rowBytes_);
            } else if (!RunLibraryStep(png_jmpbuf(png),
                                       [png, row] { png_read_row(png, row, nullptr); })) {
                return Failed(refusal);
            }
            if (channels_ == 4) {
                BandRowFromBgra(row, band, r);
            }
        }
        done_ += count;
        band->SetRows(count);
        return true;
    }

    bool Finish(ImageInfo* info, std::string* refusal) override {
        png_structp png = guard_.png();
        png_infop end = guard_.end();
        if (!RunLibraryStep(png_jmpbuf(png), [png, end] { png_read_end(png, end); })) {
            return Failed(refusal);
        }
        io_.tap.Deliver(info);
        return true;
    }

private:
    bool Failed(std::string* refusal) const {
        *refusal = io_.failed  ? "cannot be read: " + io_.source->error()
                   : io_.ended ? std::string("is cut short: it ends before its image data does")
                               : std::string("is not a PNG image libpng can read: ") + io_.error;
        return false;
    }

    DecodeOptions options_;
    PngIo io_;
    PngReadGuard guard_;
    int channels_ = 3;
    std::size_t rowBytes_ = 0;
    std::size_t height_ = 0;
    std::size_t done_ = 0;
    std::unique_ptr<std::uint8_t[]> row_;    // a blue-green-red-alpha row
    std::unique_ptr<std::uint8_t[]> whole_;  // an interlaced image
};

// The pHYs chunk's numbers for a resolution: pixels per metre, or only
// their ratio; 0 and 0 for none.
struct Density {
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
};

Density DensityOf(const Resolution& resolution) {
    if (resolution.unit == Resolution::Unit::kNone) {
        return {};
    }
    const bool aspect = resolution.unit == Resolution::Unit::kAspectOnly;
    const Resolution r =
        aspect ? resolution : ResolutionIn(resolution, Resolution::Unit::kPerMetre);
    return {WholeResolution(r.x, 0x7FFFFFFF), WholeResolution(r.y, 0x7FFFFFFF),
            aspect ? PNG_RESOLUTION_UNKNOWN : PNG_RESOLUTION_METER};
}

// An eXIf chunk written whole, not through libpng's own, which writes its
// data a byte at a time. After the header chunk and before the image data,
// or after the last row (when libpng has ended the image data) and before
// the end.
void WriteExifChunk(png_structp png, const Bytes& exif) {
    static const png_byte kName[] = "eXIf";
    png_write_chunk(png, kName, exif.data(), exif.size());
}

std::string EncoderRefusal(const ImageInfo& info) {
    if (info.premultiplied) {
        return "the input's alpha is premultiplied, which PNG cannot hold; write TIFF instead";
    }
    return EmptyImageRefusal("PNG", info);
}

class PngEncoder : public ImageEncoder {
public:
    explicit PngEncoder(ByteSink& sink) : guard_(&io_) { io_.sink = &sink; }

    bool Start(const ImageInfo& info, std::vector<std::string>* notes,
               std::string* refusal) override {
        *refusal = EncoderRefusal(info);
        if (!refusal->empty()) {
            return false;
        }
        if (!guard_.made()) {
            *refusal = "not enough memory";
            return false;
        }
        png_structp png = guard_.png();
        png_infop pngInfo = guard_.info();
        const std::string profileName = info.iccName.empty() ? "ICC profile" : info.iccName;
        const Density density = DensityOf(info.resolution);
        exif_ = ExifToWrite(info, kLargestChunk, "a PNG chunk", &warning_);
        const auto width = static_cast<png_uint_32>(info.width);
        const auto height = static_cast<png_uint_32>(info.height);
        alpha_ = info.alpha;
        bool profileKept = true;
        PngIo* io = &io_;
        const Bytes& exif = exif_;
        if (!RunLibraryStep(png_jmpbuf(png), [&] {
                // A profile that libpng finds unfit is dropped with a warning, not an error.
                png_set_benign_errors(png, 1);
                png_set_write_fn(png, io, WriteData, Flush);
                png_set_IHDR(png, pngInfo, width, height, 8,
                             info.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                             PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                             PNG_FILTER_TYPE_DEFAULT);
                if (!info.iccProfile.empty()) {
                    png_set_iCCP(png, pngInfo, profileName.c_str(), PNG_COMPRESSION_TYPE_BASE,
                                 info.iccProfile.data(),
                                 static_cast<png_uint_32>(info.iccProfile.size()));
                    profileKept = png_get_valid(png, pngInfo, PNG_INFO_iCCP) != 0;
                } else if (info.pngIntent >= 0) {
                    png_set_sRGB(png, pngInfo, info.pngIntent);
                }
                if (info.pngGamma > 0) {
                    png_set_gAMA_fixed(png, pngInfo, info.pngGamma);
                }
                if (info.pngChromaticities.size() == 8) {
                    const std::int32_t* c = info.pngChromaticities.data();
                    png_set_cHRM_fixed(png, pngInfo, c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                                       c[7]);
                }
                if (density.x > 0 && density.y > 0) {
                    png_set_pHYs(png, pngInfo, density.x, density.y, density.unit);
                }
                png_write_info(png, pngInfo);
                if (!exif.empty()) {
                    WriteExifChunk(png, exif);
                }
                png_set_bgr(png);  // rows come in the library's order
            })) {
            return Failed(refusal);
        }
        if (!profileKept) {
            notes->push_back("the ICC profile is not kept: libpng finds it unfit for an RGB "
                             "image");
        }
        if (alpha_) {
            row_.reset(new std::uint8_t[4 * static_cast<std::size_t>(info.width)]);
        }
        return true;
    }

    bool WriteRows(const PixelBand& band, std::string* refusal) override {
        png_structp png = guard_.png();
        for (std::size_t r = 0; r < band.rows(); ++r) {
            png_const_bytep row = band.bgr(r);
            if (alpha_) {
                BandRowToBgra(band, r, row_.get());
                row = row_.get();
            }
            if (!RunLibraryStep(png_jmpbuf(png), [png, row] { png_write_row(png, row); })) {
                return Failed(refusal);
            }
        }
        return true;
    }

    bool Finish(const ImageInfo& info, std::vector<std::string>* warnings,
                std::string* refusal) override {
        png_structp png = guard_.png();
        png_infop end = guard_.end();
        // Exif data found after the pixels, when none went before them.
        const bool later = exif_.empty() && warning_.empty();
        const Bytes exif =
            later ? ExifToWrite(info, kLargestChunk, "a PNG chunk", &warning_) : Bytes{};
        if (!RunLibraryStep(png_jmpbuf(png), [png, end, &exif] {
                if (!exif.empty()) {
                    WriteExifChunk(png, exif);
                }
                png_write_end(png, end);
            })) {
            return Failed(refusal);
        }
        if (!warning_.empty()) {
            warnings->push_back(warning_);
        }
        return true;
    }

private:
    bool Failed(std::string* refusal) const {
        *refusal = std::string("libpng cannot write it: ") + io_.error;
        return false;
    }

    PngIo io_;
    PngWriteGuard guard_;
    Bytes exif_;           // written before the pixels
    std::string warning_;  // what of the Exif data is not kept
    bool alpha_ = false;
    std::unique_ptr<std::uint8_t[]> row_;  // a blue-green-red-alpha row
};

std::unique_ptr<ImageDecoder> MakeDecoder(ByteSource& source, const DecodeOptions& options) {
    return std::make_unique<PngDecoder>(source, options);
}

std::unique_ptr<ImageEncoder> MakeEncoder(ByteSink& sink) {
    return std::make_unique<PngEncoder>(sink);
}

}  // namespace

const ImageCodec kPngCodec = {
    ImageFormat::kPng, MakeDecoder, MakeEncoder,
    /*bottomUp=*/false, /*decoderSeeks=*/false,
    /*metadataAfterPixels=*/kExifMetadata, /*metadataBeforePixels=*/kProfileMetadata,
    EncoderRefusal};

}  // namespace mirrowen_cli
