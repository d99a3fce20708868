// SPDX-License-Identifier: MIT
// TIFF through libtiff, one page of 8-bit samples: RGB (also JPEG-compressed
// YCbCr, which libtiff turns into RGB), gray (black or white is zero) and
// palette images, with one extra sample kept untouched as alpha. CMYK,
// other bit depths and files of several pages are refused. Read a band at a
// time: compressed strips by scanlines (one libtiff handle per plane for
// samples in planes, each reading its plane front to back; libtiff holds
// one strip's compressed data), uncompressed strips a row at a time where
// they lie, tiles a row of tiles at a time (within a stated limit, after
// checking that the file holds their data). Written with the input's
// lossless compression (LZW otherwise), its orientation, alpha kind,
// resolution and ICC profile; libtiff writes into a scratch file, since it
// goes back to the file's start at its end, which is then copied out.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "cli/formats/codecs.h"
#include "cli/formats/core/exif_orientation.h"
#include "cli/formats/core/reader_checks.h"
#include "cli/formats/core/scratch_file.h"

namespace mirrowen_cli {

namespace {

// The most bytes held for a row of tiles read at once (its rows, and a
// tile as libtiff decodes it): tiles larger than an image needs do not make
// the memory grow past this.
constexpr std::uint64_t kMaxTileRowBytes = std::uint64_t{256} << 20;
// The most bytes libtiff allocates at once.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t{256} << 20;
// Pixel data past what a classic file's 32-bit offsets reach goes into a
// BigTIFF file.
constexpr std::uint64_t kClassicTiffBytes = std::uint64_t{3} << 30;

// One handle's view of the file: a source read at its own position, or a
// scratch file being written.
struct TiffIo {
    ByteSource* source = nullptr;
    ScratchFile* scratch = nullptr;
    std::uint64_t at = 0;
    std::string error;  // libtiff's first error message
    // libjpeg, decoding a JPEG-compressed strip or tile, warned that its
    // data is missing (and filled the rest with gray): `error` says so.
    bool missingData = false;
};

std::uint64_t IoSize(const TiffIo* io) {
    if (io->scratch != nullptr) {
        return io->scratch->size();
    }
    return io->source->size() >= 0 ? static_cast<std::uint64_t>(io->source->size()) : 0;
}

tmsize_t ReadProc(thandle_t handle, void* data, tmsize_t size) {
    TiffIo* io = static_cast<TiffIo*>(handle);
    std::int64_t got = -1;
    if (io->scratch != nullptr) {
        got = io->scratch->ReadAt(io->at, static_cast<std::uint8_t*>(data),
                                  static_cast<std::size_t>(size));
    } else if (io->source->position() == io->at || io->source->Seek(io->at)) {
        got = ReadUpTo(*io->source, static_cast<std::uint8_t*>(data),
                       static_cast<std::size_t>(size));
    }
    if (got < 0) {
        return -1;
    }
    io->at += static_cast<std::uint64_t>(got);
    return static_cast<tmsize_t>(got);
}

tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
    TiffIo* io = static_cast<TiffIo*>(handle);
    if (io->scratch == nullptr ||
        !io->scratch->WriteAt(io->at, static_cast<const std::uint8_t*>(data),
                              static_cast<std::size_t>(size))) {
        return -1;
    }
    io->at += static_cast<std::uint64_t>(size);
    return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    TiffIo* io = static_cast<TiffIo*>(handle);
    const std::uint64_t base = whence == SEEK_CUR ? io->at : whence == SEEK_END ? IoSize(io) : 0;
    io->at = base + offset;
    return io->at;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return IoSize(static_cast<TiffIo*>(handle)); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// A message of libtiff's on one line (some have two).
std::string MessageText(const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

int OnError(TIFF*, void* data, const char*, const char* format, va_list arguments) {
    TiffIo* io = static_cast<TiffIo*>(data);
    if (io->error.empty()) {
        io->error = MessageText(format, arguments);
    }
    return 1;
}

// Warnings are not shown, but libjpeg's warnings that image data is missing
// (its messages for JWRN_JPEG_EOF and JWRN_HIT_MARKER, which libtiff passes
// on) make the strip or tile refused, as the JPEG codec refuses them.
int OnWarning(TIFF*, void* data, const char* module, const char* format, va_list arguments) {
    TiffIo* io = static_cast<TiffIo*>(data);
    if (module == nullptr || std::strcmp(module, "JPEGLib") != 0 || io->missingData) {
        return 1;
    }
    const std::string text = MessageText(format, arguments);
    if (text.find("Premature end of JPEG file") != std::string::npos ||
        text.find("premature end of data segment") != std::string::npos) {
        io->missingData = true;
        io->error = text;
    }
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle Open(TiffIo* io, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, io);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, io);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
    TIFF* tiff = TIFFClientOpenExt("image", mode, io, ReadProc, WriteProc, SeekProc, CloseProc,
                                   SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return TiffHandle(tiff);
}

// The lossless compressions that are kept; anything else becomes LZW.
bool KeptCompression(std::uint16_t compression) {
    return compression == COMPRESSION_NONE || compression == COMPRESSION_LZW ||
           compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE ||
           compression == COMPRESSION_PACKBITS;
}

// What the directory says about the pixels.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t photometric = 0;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t extras = 0;
    std::uint16_t extraKind = EXTRASAMPLE_UNSPECIFIED;
    std::uint16_t compression = COMPRESSION_NONE;
    bool jpegColours = false;  // JPEG-compressed YCbCr, delivered as RGB
};

// "" when the layout can be read, otherwise why not.
std::string Refusal(TIFF* tiff, std::uint64_t maxPixels, Layout* layout) {
    if (TIFFNumberOfDirectories(tiff) > 1) {
        return "has " + std::to_string(TIFFNumberOfDirectories(tiff)) +
               " pages; only files of one page can be converted";
    }
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout->width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout->height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout->bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout->samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout->planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout->format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &layout->compression);
    std::uint16_t* kinds = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &layout->extras, &kinds) && layout->extras > 0) {
        layout->extraKind = kinds[0];
    }
    const std::string size = SizeRefusal(layout->width, layout->height, maxPixels);
    if (!size.empty()) {
        return size;
    }
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout->photometric)) {
        return "does not say how its samples make colours (no photometric tag)";
    }
    if (layout->bits != 8 || layout->format != SAMPLEFORMAT_UINT) {
        return "has " + std::to_string(layout->bits) +
               "-bit samples; only 8-bit images can be converted";
    }
    if (layout->photometric == PHOTOMETRIC_YCBCR && layout->compression == COMPRESSION_JPEG) {
        layout->jpegColours = true;
        layout->photometric = PHOTOMETRIC_RGB;
    }
    if (layout->extras > 1) {
        return "has " + std::to_string(layout->extras) +
               " extra samples per pixel; only one, an alpha channel, can be kept";
    }
    const int colours = layout->samples - layout->extras;
    switch (layout->photometric) {
        case PHOTOMETRIC_RGB:
            if (colours == 3) return {};
            break;
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_PALETTE:
            if (colours == 1) return {};
            break;
        case PHOTOMETRIC_SEPARATED:
            return "is a CMYK image; only RGB, gray and palette images can be converted";
        default:
            return "has colours of a kind that cannot be converted (photometric " +
                   std::to_string(layout->photometric) + ")";
    }
    return "has " + std::to_string(layout->samples) + " samples per pixel, " +
           std::to_string(layout->extras) + " of them extra, which do not make an RGB, gray or "
           "palette image";
}

void ReadMetadata(TIFF* tiff, const Layout& layout, ImageInfo* image) {
    std::uint32_t count = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &profile) && count > 0) {
        const std::uint8_t* bytes = static_cast<const std::uint8_t*>(profile);
        image->iccProfile.assign(bytes, bytes + count);
        if (layout.photometric != PHOTOMETRIC_RGB && IsGrayProfile(image->iccProfile)) {
            image->iccProfile.clear();
            image->notes.push_back("its gray ICC profile dropped");
        }
    }
    float x = 0.0f;
    float y = 0.0f;
    std::uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) &&
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && x > 0.0f && y > 0.0f) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        image->resolution = {unit == RESUNIT_CENTIMETER ? Resolution::Unit::kPerCentimetre
                             : unit == RESUNIT_NONE     ? Resolution::Unit::kAspectOnly
                                                        : Resolution::Unit::kPerInch,
                             x, y};
    }
    std::uint16_t orientation = kUprightOrientation;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (orientation >= 1 && orientation <= 8) {
        image->orientation = orientation;
    }
    image->tiffCompression = layout.compression;
}

class TiffDecoder : public ImageDecoder {
public:
    TiffDecoder(ByteSource& source, const DecodeOptions& options)
        : source_(source), options_(options) {}

    bool Start(ImageInfo* info, std::string* refusal) override {
        ios_.emplace_back(new TiffIo);
        ios_[0]->source = &source_;
        handles_.push_back(Open(ios_[0].get(), "rm"));
        TIFF* tiff = handles_[0].get();
        if (tiff == nullptr) {
            *refusal = "is not a TIFF image libtiff can read: " + ios_[0]->error;
            return false;
        }
        *refusal = Refusal(tiff, options_.maxPixels, &layout_);
        if (!refusal->empty()) {
            return false;
        }
        ReadMetadata(tiff, layout_, info);
        info->width = static_cast<std::int32_t>(layout_.width);
        info->height = static_cast<std::int32_t>(layout_.height);
        info->alpha = layout_.extras == 1;
        info->premultiplied = info->alpha && layout_.extraKind == EXTRASAMPLE_ASSOCALPHA;
        if (layout_.photometric == PHOTOMETRIC_PALETTE) {
            if (!ReadColourMap(tiff, refusal)) {
                return false;
            }
            info->notes.push_back("its palette written as RGB");
        } else if (layout_.photometric != PHOTOMETRIC_RGB) {
            info->notes.push_back("8-bit gray written as RGB");
        }
        const std::size_t spp = layout_.samples;
        planes_ = layout_.planar == PLANARCONFIG_SEPARATE && spp > 1;
        pixels_.resize(static_cast<std::size_t>(layout_.width) * spp);
        if (layout_.jpegColours) {
            // libtiff's JPEG codec delivers RGB.
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
        if (TIFFIsTiled(tiff)) {
            return StartTiles(refusal);
        }
        const std::size_t perLine = static_cast<std::size_t>(layout_.width) * (planes_ ? 1 : spp);
        if (layout_.compression == COMPRESSION_NONE) {
            // Rows read where they lie, not through libtiff, which reads a
            // strip whole (and a strip may be a whole plane of the image).
            TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip_);
            rowsPerStrip_ = std::max<std::uint32_t>(1, std::min(rowsPerStrip_, layout_.height));
            stripsPerPlane_ = (layout_.height + rowsPerStrip_ - 1) / rowsPerStrip_;
            line_.resize(perLine);
            return true;
        }
        for (std::size_t plane = 0; plane < (planes_ ? spp : 1); ++plane) {
            if (plane > 0) {
                // Each plane from a handle of its own, read front to back.
                ios_.emplace_back(new TiffIo);
                ios_.back()->source = &source_;
                handles_.push_back(Open(ios_.back().get(), "rm"));
                if (handles_.back() == nullptr) {
                    *refusal = "is not a TIFF image libtiff can read: " + ios_.back()->error;
                    return false;
                }
            }
            if (layout_.jpegColours && plane > 0) {
                TIFFSetField(handles_.back().get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            }
        }
        const tmsize_t lineSize = TIFFScanlineSize(tiff);
        if (lineSize < static_cast<tmsize_t>(perLine)) {
            *refusal = "cannot be read: its scanlines are shorter than its width";
            return false;
        }
        line_.resize(static_cast<std::size_t>(lineSize));
        return true;
    }

    bool ReadRows(PixelBand* band, std::string* refusal) override {
        const std::size_t count = std::min<std::size_t>(band->capacity(), layout_.height - row_);
        for (std::size_t r = 0; r < count; ++r, ++row_) {
            const bool read = tileRows_ > 0 ? TileRow(refusal) : StripRow(refusal);
            if (!read) {
                return false;
            }
            ToBand(band, r);
        }
        band->SetRows(count);
        return true;
    }

    bool Finish(ImageInfo*, std::string*) override { return true; }

private:
    bool Damaged(std::size_t handle, std::string* refusal) const {
        const std::string& error = ios_[handle]->error;
        *refusal = ios_[handle]->missingData ? "is cut short or damaged: " + error
                   : "cannot be read whole: " +
                         (error.empty() ? std::string("its pixel data is damaged") : error);
        return false;
    }

    // Whether the read from handle `handle` gave whole data: libtiff
    // succeeded and libjpeg missed nothing.
    bool Read(tmsize_t result, std::size_t handle) const {
        return result >= 0 && !ios_[handle]->missingData;
    }

    bool ReadColourMap(TIFF* tiff, std::string* refusal) {
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            *refusal = "is a palette image without a colour map";
            return false;
        }
        // 16-bit entries, as the format asks; some writers give 8-bit ones.
        bool wide = false;
        for (int i = 0; i < 256 && !wide; ++i) {
            wide = red[i] > 255 || green[i] > 255 || blue[i] > 255;
        }
        auto eight = [wide](std::uint16_t v) {
            // A 16-bit entry to the nearest 8-bit value.
            return static_cast<std::uint8_t>(wide ? (v * 255u + 32767u) / 65535u : v);
        };
        map_.resize(3 * 256);
        for (int i = 0; i < 256; ++i) {
            map_[3 * i] = eight(blue[i]);
            map_[3 * i + 1] = eight(green[i]);
            map_[3 * i + 2] = eight(red[i]);
        }
        return true;
    }

    // Row y of `plane` of an uncompressed file into line_, from where its
    // strip says it lies.
    bool ReadRowWhereItLies(std::uint32_t y, std::size_t plane, std::string* refusal) {
        TIFF* tiff = handles_[0].get();
        const std::uint32_t strip =
            y / rowsPerStrip_ + static_cast<std::uint32_t>(plane) * stripsPerPlane_;
        const std::uint64_t within = std::uint64_t{y % rowsPerStrip_} * line_.size();
        if (within + line_.size() > TIFFGetStrileByteCount(tiff, strip)) {
            *refusal = "is damaged: its strip " + std::to_string(strip) +
                       " is shorter than its rows";
            return false;
        }
        const std::uint64_t at = TIFFGetStrileOffset(tiff, strip) + within;
        if (!source_.Seek(at) ||
            ReadUpTo(source_, line_.data(), line_.size()) !=
                static_cast<std::int64_t>(line_.size())) {
            *refusal = source_.error().empty()
                           ? "is cut short: its strip " + std::to_string(strip) +
                                 " ends beyond the file"
                           : "cannot be read: " + source_.error();
            return false;
        }
        return true;
    }

    // The next row's samples into pixels_, each pixel's contiguous.
    bool StripRow(std::string* refusal) {
        const std::size_t spp = layout_.samples;
        const std::uint32_t y = static_cast<std::uint32_t>(row_);
        if (rowsPerStrip_ > 0) {
            for (std::size_t plane = 0; plane < (planes_ ? spp : 1); ++plane) {
                if (!ReadRowWhereItLies(y, plane, refusal)) {
                    return false;
                }
                for (std::size_t x = 0; planes_ && x < layout_.width; ++x) {
                    pixels_[x * spp + plane] = line_[x];
                }
            }
            if (!planes_) {
                std::memcpy(pixels_.data(), line_.data(), pixels_.size());
            }
            return true;
        }
        if (!planes_) {
            if (!Read(TIFFReadScanline(handles_[0].get(), line_.data(), y, 0), 0)) {
                return Damaged(0, refusal);
            }
            std::memcpy(pixels_.data(), line_.data(), pixels_.size());
            return true;
        }
        for (std::size_t plane = 0; plane < spp; ++plane) {
            if (!Read(TIFFReadScanline(handles_[plane].get(), line_.data(), y,
                                       static_cast<std::uint16_t>(plane)),
                      plane)) {
                return Damaged(plane, refusal);
            }
            for (std::size_t x = 0; x < layout_.width; ++x) {
                pixels_[x * spp + plane] = line_[x];
            }
        }
        return true;
    }

    bool StartTiles(std::string* refusal) {
        TIFF* tiff = handles_[0].get();
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth_);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileRows_);
        const tmsize_t tileSize = TIFFTileSize(tiff);
        if (tileWidth_ == 0 || tileRows_ == 0 || tileSize <= 0) {
            *refusal = "cannot be read: its tiles have no size";
            return false;
        }
        const std::uint64_t across = (layout_.width + tileWidth_ - 1) / tileWidth_;
        // One tile across, its samples together: its rows are read from the
        // tile itself, with no copy of the row of tiles.
        oneTile_ = across == 1 && !planes_;
        const std::uint64_t rowBytes =
            std::uint64_t{tileRows_} * across * tileWidth_ * layout_.samples;
        const std::uint64_t held = std::uint64_t(tileSize) + (oneTile_ ? 0 : rowBytes);
        if (held > kMaxTileRowBytes) {
            *refusal = "has tiles of " + std::to_string(tileWidth_) + " x " +
                       std::to_string(tileRows_) + " pixels, more than " +
                       std::to_string(kMaxTileRowBytes >> 20) +
                       " MB for a row of them; only smaller tiles can be converted";
            return false;
        }
        // What the header claims is allocated only for data the file holds,
        // and left untouched until libtiff decodes into it.
        if (!TileDataInFile(0, refusal)) {
            return false;
        }
        const std::size_t rowOfTiles =
            oneTile_ ? 0 : static_cast<std::size_t>(tileRows_) * layout_.width * layout_.samples;
        tile_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(tileSize)]);
        tileRow_.reset(rowOfTiles > 0 ? new (std::nothrow) std::uint8_t[rowOfTiles] : nullptr);
        if (!tile_ || (rowOfTiles > 0 && !tileRow_)) {
            *refusal = "cannot be read: not enough memory for its " + std::to_string(held) +
                       " bytes of a row of tiles";
            return false;
        }
        return true;
    }

    // Whether every tile of the row of tiles that starts at row `y` has
    // data, and all of it within the file.
    bool TileDataInFile(std::uint32_t y, std::string* refusal) const {
        TIFF* tiff = handles_[0].get();
        const std::int64_t size = source_.size();
        for (std::size_t plane = 0; plane < (planes_ ? layout_.samples : 1); ++plane) {
            for (std::uint32_t x = 0; x < layout_.width; x += tileWidth_) {
                const std::uint32_t tile =
                    TIFFComputeTile(tiff, x, y, 0, static_cast<std::uint16_t>(plane));
                const std::uint64_t bytes = TIFFGetStrileByteCount(tiff, tile);
                if (bytes == 0) {
                    *refusal = "is damaged: its tile " + std::to_string(tile) + " has no data";
                    return false;
                }
                const std::uint64_t offset = TIFFGetStrileOffset(tiff, tile);
                if (size >= 0 && (offset > std::uint64_t(size) ||
                                  bytes > std::uint64_t(size) - offset)) {
                    *refusal = "is cut short: its tile " + std::to_string(tile) +
                               " ends beyond the file";
                    return false;
                }
            }
        }
        return true;
    }

    // The next row from the current row of tiles, read when it begins.
    bool TileRow(std::string* refusal) {
        const std::size_t spp = layout_.samples;
        const std::size_t width = layout_.width;
        const std::uint32_t y = static_cast<std::uint32_t>(row_);
        const std::uint32_t first = y - y % tileRows_;
        if (y == first && !TileDataInFile(first, refusal)) {
            return false;
        }
        if (y == first) {
            const std::uint32_t rows = std::min(tileRows_, layout_.height - first);
            const std::size_t perPixel = planes_ ? 1 : spp;
            for (std::size_t plane = 0; plane < (planes_ ? spp : 1); ++plane) {
                for (std::uint32_t x = 0; x < layout_.width; x += tileWidth_) {
                    if (!Read(TIFFReadTile(handles_[0].get(), tile_.get(), x, first, 0,
                                           static_cast<std::uint16_t>(plane)),
                              0)) {
                        return Damaged(0, refusal);
                    }
                    if (oneTile_) {
                        continue;
                    }
                    const std::size_t columns = std::min(tileWidth_, layout_.width - x);
                    for (std::uint32_t r = 0; r < rows; ++r) {
                        const std::uint8_t* from =
                            tile_.get() + std::size_t{r} * tileWidth_ * perPixel;
                        std::uint8_t* to = tileRow_.get() + (std::size_t{r} * width + x) * spp;
                        if (!planes_) {
                            std::memcpy(to, from, columns * spp);
                            continue;
                        }
                        for (std::size_t i = 0; i < columns; ++i) {
                            to[i * spp + plane] = from[i];
                        }
                    }
                }
            }
        }
        const std::uint8_t* row =
            oneTile_ ? tile_.get() + std::size_t{y - first} * tileWidth_ * spp
                     : tileRow_.get() + std::size_t{y - first} * width * spp;
        std::memcpy(pixels_.data(), row, pixels_.size());
        return true;
    }

    // pixels_ as blue, green, red (and alpha) into the band's row `r`.
    void ToBand(PixelBand* band, std::size_t r) const {
        const std::size_t spp = layout_.samples;
        const std::size_t width = layout_.width;
        std::uint8_t* bgr = band->bgr(r);
        std::uint8_t* alpha = band->alphaRow(r);
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* sample = pixels_.data() + x * spp;
            switch (layout_.photometric) {
                case PHOTOMETRIC_RGB:
                    bgr[3 * x] = sample[2];
                    bgr[3 * x + 1] = sample[1];
                    bgr[3 * x + 2] = sample[0];
                    break;
                case PHOTOMETRIC_PALETTE:
                    std::memcpy(bgr + 3 * x, &map_[3 * std::size_t{sample[0]}], 3);
                    break;
                default:
                {
                    const std::uint8_t gray = layout_.photometric == PHOTOMETRIC_MINISWHITE
                                                  ? static_cast<std::uint8_t>(255 - sample[0])
                                                  : sample[0];
                    bgr[3 * x] = bgr[3 * x + 1] = bgr[3 * x + 2] = gray;
                    break;
                }
            }
            if (alpha != nullptr) {
                alpha[x] = sample[spp - 1];
            }
        }
    }

    ByteSource& source_;
    DecodeOptions options_;
    std::vector<std::unique_ptr<TiffIo>> ios_;  // before the handles, which use them
    std::vector<TiffHandle> handles_;
    Layout layout_;
    bool planes_ = false;
    std::vector<std::uint8_t> map_;     // a palette's blue, green, red
    std::vector<std::uint8_t> line_;    // one scanline as libtiff gives it
    std::vector<std::uint8_t> pixels_;  // the current row, each pixel's samples together
    std::uint32_t rowsPerStrip_ = 0;    // uncompressed strips, read where they lie; else 0
    std::uint32_t stripsPerPlane_ = 0;
    std::uint32_t tileWidth_ = 0;
    std::uint32_t tileRows_ = 0;        // 0: strips
    bool oneTile_ = false;                   // one tile across: tile_ holds the rows
    std::unique_ptr<std::uint8_t[]> tile_;
    std::unique_ptr<std::uint8_t[]> tileRow_;  // the current row of tiles, as pixels_ rows
    std::size_t row_ = 0;
};

std::string EncoderRefusal(const ImageInfo& info) { return EmptyImageRefusal("TIFF", info); }

class TiffEncoder : public ImageEncoder {
public:
    explicit TiffEncoder(ByteSink& sink) : sink_(sink) {}

    bool Start(const ImageInfo& info, std::vector<std::string>*, std::string* refusal) override {
        *refusal = EncoderRefusal(info);
        if (!refusal->empty()) {
            return false;
        }
        if (!scratch_.Open()) {
            *refusal = scratch_.error();
            return false;
        }
        io_.scratch = &scratch_;
        channels_ = info.alpha ? 4 : 3;
        const std::uint64_t bytes =
            std::uint64_t(static_cast<std::uint32_t>(info.width)) * info.height * channels_;
        tiff_ = Open(&io_, bytes > kClassicTiffBytes ? "w8" : "w");
        if (tiff_ == nullptr) {
            return Failed(refusal);
        }
        TIFF* t = tiff_.get();
        const bool keep = info.tiffCompression != 0 && KeptCompression(info.tiffCompression);
        const std::uint16_t compression = keep ? info.tiffCompression : COMPRESSION_LZW;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(info.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(info.height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels_);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // libtiff takes the orientation and the profile only before the pixels.
        TIFFSetField(t, TIFFTAG_ORIENTATION, info.orientation);
        TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
        if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
            compression == COMPRESSION_DEFLATE) {
            TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        }
        if (info.alpha) {
            const std::uint16_t kind =
                info.premultiplied ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind);
        }
        if (info.resolution.unit != Resolution::Unit::kNone) {
            Resolution r = info.resolution;
            if (r.unit == Resolution::Unit::kPerMetre) {
                r = ResolutionIn(r, Resolution::Unit::kPerCentimetre);
            }
            TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(r.x));
            TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(r.y));
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT,
                         r.unit == Resolution::Unit::kPerInch         ? RESUNIT_INCH
                         : r.unit == Resolution::Unit::kPerCentimetre ? RESUNIT_CENTIMETER
                                                                      : RESUNIT_NONE);
        }
        if (!info.iccProfile.empty()) {
            TIFFSetField(t, TIFFTAG_ICCPROFILE,
                         static_cast<std::uint32_t>(info.iccProfile.size()),
                         info.iccProfile.data());
        }
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        row_.resize(static_cast<std::size_t>(info.width) * channels_);
        return true;
    }

    bool WriteRows(const PixelBand& band, std::string* refusal) override {
        for (std::size_t r = 0; r < band.rows(); ++r, ++y_) {
            // libtiff may change the row it is given (the predictor works in place).
            BandRowToRgb(band, r, channels_, row_.data());
            if (TIFFWriteScanline(tiff_.get(), row_.data(), y_, 0) < 0) {
                return Failed(refusal);
            }
        }
        return true;
    }

    bool Finish(const ImageInfo&, std::vector<std::string>*, std::string* refusal) override {
        if (!TIFFWriteDirectory(tiff_.get())) {
            return Failed(refusal);
        }
        tiff_.reset();  // flushes and closes
        if (!io_.error.empty() || !scratch_.error().empty()) {
            return Failed(refusal);
        }
        if (!scratch_.CopyTo(sink_)) {
            *refusal = scratch_.error();
            return false;
        }
        return true;
    }

private:
    bool Failed(std::string* refusal) const {
        *refusal = "libtiff cannot write it: " +
                   (!scratch_.error().empty() ? scratch_.error() : io_.error);
        return false;
    }

    ByteSink& sink_;
    ScratchFile scratch_;
    TiffIo io_;
    TiffHandle tiff_;  // after the scratch file and io_, which it writes to when closed
    int channels_ = 3;
    std::vector<std::uint8_t> row_;
    std::uint32_t y_ = 0;
};

std::unique_ptr<ImageDecoder> MakeDecoder(ByteSource& source, const DecodeOptions& options) {
    return std::make_unique<TiffDecoder>(source, options);
}

std::unique_ptr<ImageEncoder> MakeEncoder(ByteSink& sink) {
    return std::make_unique<TiffEncoder>(sink);
}

}  // namespace

const ImageCodec kTiffCodec = {
    ImageFormat::kTiff, MakeDecoder, MakeEncoder,
    /*bottomUp=*/false, /*decoderSeeks=*/true,
    /*metadataAfterPixels=*/0, /*metadataBeforePixels=*/kExifMetadata | kProfileMetadata,
    EncoderRefusal};

}  // namespace mirrowen_cli
