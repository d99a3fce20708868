// SPDX-License-Identifier: MIT
// TIFF through libtiff, one page of 8-bit samples in strips or tiles,
// contiguous or in planes: RGB (also JPEG-compressed YCbCr, which libtiff
// turns into RGB), gray (black or white is zero) and palette images, with
// one extra sample kept untouched as alpha. CMYK, other bit depths and
// files of several pages are refused. Written with the input's lossless
// compression (LZW otherwise), its orientation, alpha kind, resolution and
// ICC profile.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/formats/codecs.h"
#include "cli/formats/reader_checks.h"

namespace mirrowen_cli {

namespace {

// A TIFF file in memory, for reading or, growing, for writing.
struct TiffMemory {
    const Bytes* in = nullptr;
    Bytes* out = nullptr;
    std::uint64_t at = 0;
    std::string error;  // libtiff's first error message
};

std::uint64_t MemorySize(const TiffMemory* m) {
    return m->in != nullptr ? m->in->size() : m->out->size();
}

tmsize_t ReadProc(thandle_t handle, void* data, tmsize_t size) {
    TiffMemory* m = static_cast<TiffMemory*>(handle);
    const std::uint64_t total = MemorySize(m);
    const std::uint64_t left = m->at < total ? total - m->at : 0;
    const std::uint64_t count = std::min(static_cast<std::uint64_t>(size), left);
    const std::uint8_t* from = m->in != nullptr ? m->in->data() : m->out->data();
    std::memcpy(data, from + m->at, count);
    m->at += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
    TiffMemory* m = static_cast<TiffMemory*>(handle);
    if (m->out == nullptr) {
        return -1;
    }
    try {
        const std::uint64_t end = m->at + static_cast<std::uint64_t>(size);
        if (end > m->out->size()) {
            m->out->resize(end);
        }
    } catch (...) {
        return -1;
    }
    std::memcpy(m->out->data() + m->at, data, static_cast<std::size_t>(size));
    m->at += static_cast<std::uint64_t>(size);
    return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    TiffMemory* m = static_cast<TiffMemory*>(handle);
    const std::uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? MemorySize(m) : 0;
    m->at = base + offset;
    return m->at;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return MemorySize(static_cast<TiffMemory*>(handle)); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* data, const char*, const char* format, va_list arguments) {
    TiffMemory* m = static_cast<TiffMemory*>(data);
    if (m->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        m->error = text;
    }
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle Open(TiffMemory* memory, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, memory);
    TIFF* tiff = TIFFClientOpenExt("image", mode, memory, ReadProc, WriteProc, SeekProc, CloseProc,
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
};

// "" when the layout can be read, otherwise why not.
std::string Refusal(TIFF* tiff, Layout* layout) {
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
    const std::string size = SizeRefusal(layout->width, layout->height);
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
        // libtiff's JPEG codec delivers RGB.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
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

// The samples as stored, every pixel's contiguous: samples x width x height.
bool ReadStored(TIFF* tiff, const Layout& layout, Bytes* stored) {
    const std::size_t spp = layout.samples;
    const std::size_t width = layout.width;
    const bool planes = layout.planar == PLANARCONFIG_SEPARATE && spp > 1;
    const std::uint16_t planeCount = planes ? layout.samples : 1;
    const std::size_t perPixel = planes ? 1 : spp;  // samples per pixel in one read
    auto put = [&](const std::uint8_t* from, std::size_t x, std::size_t y, std::size_t count,
                   std::uint16_t plane) {
        std::uint8_t* row = stored->data() + (y * width + x) * spp;
        if (!planes) {
            std::memcpy(row, from, count * spp);
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            row[i * spp + plane] = from[i];
        }
    };
    if (TIFFIsTiled(tiff)) {
        std::uint32_t tileWidth = 0;
        std::uint32_t tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        const tmsize_t tileSize = TIFFTileSize(tiff);
        if (tileWidth == 0 || tileHeight == 0 || tileSize <= 0) {
            return false;
        }
        stored->assign(width * layout.height * spp, 0);
        Bytes tile(static_cast<std::size_t>(tileSize));
        for (std::uint16_t plane = 0; plane < planeCount; ++plane) {
            for (std::uint32_t y = 0; y < layout.height; y += tileHeight) {
                for (std::uint32_t x = 0; x < layout.width; x += tileWidth) {
                    if (TIFFReadTile(tiff, tile.data(), x, y, 0, plane) < 0) {
                        return false;
                    }
                    const std::uint32_t rows = std::min(tileHeight, layout.height - y);
                    const std::uint32_t columns = std::min(tileWidth, layout.width - x);
                    for (std::uint32_t r = 0; r < rows; ++r) {
                        put(tile.data() + static_cast<std::size_t>(r) * tileWidth * perPixel, x,
                            y + r, columns, plane);
                    }
                }
            }
        }
        return true;
    }
    const tmsize_t lineSize = TIFFScanlineSize(tiff);
    if (lineSize < static_cast<tmsize_t>(width * perPixel)) {
        return false;
    }
    Bytes line(static_cast<std::size_t>(lineSize));
    if (!planes) {
        // Row by row, so that memory grows only with rows that are there.
        for (std::uint32_t y = 0; y < layout.height; ++y) {
            if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) {
                return false;
            }
            stored->insert(stored->end(), line.begin(),
                           line.begin() + static_cast<std::ptrdiff_t>(width * spp));
        }
        return true;
    }
    stored->assign(width * layout.height * spp, 0);
    for (std::uint16_t plane = 0; plane < planeCount; ++plane) {
        for (std::uint32_t y = 0; y < layout.height; ++y) {
            if (TIFFReadScanline(tiff, line.data(), y, plane) < 0) {
                return false;
            }
            put(line.data(), 0, y, width, plane);
        }
    }
    return true;
}

// The stored samples as RGB (with alpha).
bool ToRgb(TIFF* tiff, const Layout& layout, const Bytes& stored, Image* image,
           std::string* refusal) {
    const std::size_t spp = layout.samples;
    const bool alpha = layout.extras == 1;
    image->alpha = alpha;
    image->premultiplied = alpha && layout.extraKind == EXTRASAMPLE_ASSOCALPHA;
    if (layout.photometric == PHOTOMETRIC_RGB) {
        if (spp == (alpha ? 4u : 3u)) {
            image->samples = stored;
            return true;
        }
    }
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    bool wide = false;  // 16-bit colour map entries, as the format asks
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            *refusal = "is a palette image without a colour map";
            return false;
        }
        for (int i = 0; i < 256 && !wide; ++i) {
            wide = red[i] > 255 || green[i] > 255 || blue[i] > 255;
        }
        image->notes.push_back("its palette written as RGB");
    } else if (layout.photometric == PHOTOMETRIC_MINISBLACK ||
               layout.photometric == PHOTOMETRIC_MINISWHITE) {
        image->notes.push_back("8-bit gray written as RGB");
    }
    const std::size_t pixels = static_cast<std::size_t>(layout.width) * layout.height;
    image->samples.reserve(pixels * (alpha ? 4 : 3));
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint8_t* sample = stored.data() + p * spp;
        std::uint8_t rgb[3];
        if (layout.photometric == PHOTOMETRIC_PALETTE) {
            // A 16-bit entry to the nearest 8-bit value.
            auto eight = [wide](std::uint16_t v) {
                return static_cast<std::uint8_t>(wide ? (v * 255u + 32767u) / 65535u : v);
            };
            rgb[0] = eight(red[sample[0]]);
            rgb[1] = eight(green[sample[0]]);
            rgb[2] = eight(blue[sample[0]]);
        } else if (layout.photometric == PHOTOMETRIC_RGB) {
            std::memcpy(rgb, sample, 3);
        } else {
            const std::uint8_t gray = layout.photometric == PHOTOMETRIC_MINISWHITE
                                          ? static_cast<std::uint8_t>(255 - sample[0])
                                          : sample[0];
            rgb[0] = rgb[1] = rgb[2] = gray;
        }
        image->samples.insert(image->samples.end(), rgb, rgb + 3);
        if (alpha) {
            image->samples.push_back(sample[spp - 1]);
        }
    }
    return true;
}

void ReadMetadata(TIFF* tiff, const Layout& layout, Image* image) {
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
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &image->orientation);
    image->tiffCompression = layout.compression;
}

bool ReadTiff(const Bytes& file, Image* image, std::string* refusal) {
    TiffMemory memory;
    memory.in = &file;
    TiffHandle tiff = Open(&memory, "rm");
    if (tiff == nullptr) {
        *refusal = "is not a TIFF image libtiff can read: " + memory.error;
        return false;
    }
    Layout layout;
    *refusal = Refusal(tiff.get(), &layout);
    if (!refusal->empty()) {
        return false;
    }
    Bytes stored;
    if (!ReadStored(tiff.get(), layout, &stored)) {
        *refusal = "cannot be read whole: " +
                   (memory.error.empty() ? std::string("its pixel data is damaged") : memory.error);
        return false;
    }
    image->width = static_cast<std::int32_t>(layout.width);
    image->height = static_cast<std::int32_t>(layout.height);
    ReadMetadata(tiff.get(), layout, image);
    return ToRgb(tiff.get(), layout, stored, image, refusal);
}

bool WriteTiff(const Image& image, Bytes* file, std::vector<std::string>*, std::string* refusal) {
    TiffMemory memory;
    memory.out = file;
    file->clear();
    // BigTIFF for pixel data past what a classic file's 32-bit offsets reach.
    const bool big = image.samples.size() > (std::uint64_t{3} << 30);
    TiffHandle tiff = Open(&memory, big ? "w8" : "w");
    if (tiff == nullptr) {
        *refusal = "libtiff cannot write it: " + memory.error;
        return false;
    }
    TIFF* t = tiff.get();
    const std::uint16_t channels = image.alpha ? 4 : 3;
    const bool keep = image.tiffCompression != 0 && KeptCompression(image.tiffCompression);
    const std::uint16_t compression = keep ? image.tiffCompression : COMPRESSION_LZW;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, image.orientation);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
        compression == COMPRESSION_DEFLATE) {
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    if (image.alpha) {
        const std::uint16_t kind =
            image.premultiplied ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (image.resolution.unit != Resolution::Unit::kNone) {
        Resolution r = image.resolution;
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
    if (!image.iccProfile.empty()) {
        TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(image.iccProfile.size()),
                     image.iccProfile.data());
    }
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * channels;
    Bytes row(rowBytes);
    for (std::int32_t y = 0; y < image.height; ++y) {
        // libtiff may change the row it is given (the predictor works in place).
        std::memcpy(row.data(), image.samples.data() + static_cast<std::size_t>(y) * rowBytes,
                    rowBytes);
        if (TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
            *refusal = "libtiff cannot write it: " + memory.error;
            return false;
        }
    }
    if (!TIFFWriteDirectory(t)) {
        *refusal = "libtiff cannot write it: " + memory.error;
        return false;
    }
    return true;
}

}  // namespace

const ImageCodec kTiffCodec = {ImageFormat::kTiff, ReadTiff, WriteTiff};

}  // namespace mirrowen_cli
