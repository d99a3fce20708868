// SPDX-License-Identifier: MIT
// PNG through libpng. 8-bit RGB and RGBA are read as they are; gray is
// expanded to RGB, a palette to its colours, and a transparent colour or
// palette entries to an alpha channel. 16-bit images are refused: an image
// holds 8 bits per channel. The ICC profile, the resolution, Exif data and
// the sRGB, gamma and chromaticity chunks are kept.
//
// libpng reports an error through OnError, which longjmps back to the
// RunLibraryStep that made the libpng call (see library_step.h). The
// callbacks the jump passes over hold nothing either: ReadData stops a read
// with png_error, and WriteData calls png_error only after AppendBytes has
// caught a failed allocation and returned.
#include <png.h>

#include <cstring>

#include "cli/formats/codecs.h"
#include "cli/formats/library_step.h"
#include "cli/formats/reader_checks.h"

namespace mirrowen_cli {

namespace {

// What the callbacks share with the functions that call libpng.
struct PngIo {
    const Bytes* in = nullptr;
    std::size_t at = 0;
    Bytes* out = nullptr;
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
    if (length > io->in->size() - io->at) {
        png_error(png, "the file ends early");
    }
    std::memcpy(data, io->in->data() + io->at, length);
    io->at += length;
}

// Appends `length` bytes to `out`; false when there is no memory for them.
bool AppendBytes(Bytes* out, png_const_bytep data, png_size_t length) noexcept {
    try {
        out->insert(out->end(), data, data + length);
        return true;
    } catch (...) {
        return false;
    }
}

void WriteData(png_structp png, png_bytep data, png_size_t length) {
    PngIo* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (!AppendBytes(io->out, data, length)) {
        png_error(png, "not enough memory");
    }
}

void Flush(png_structp) {}

// The read structures, destroyed on every way out.
class PngReadGuard {
public:
    explicit PngReadGuard(PngIo* io)
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, io, OnError, OnWarning)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
    ~PngReadGuard() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReadGuard(const PngReadGuard&) = delete;
    PngReadGuard& operator=(const PngReadGuard&) = delete;
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

class PngWriteGuard {
public:
    explicit PngWriteGuard(PngIo* io)
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, io, OnError, OnWarning)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
    ~PngWriteGuard() { png_destroy_write_struct(&png_, &info_); }
    PngWriteGuard(const PngWriteGuard&) = delete;
    PngWriteGuard& operator=(const PngWriteGuard&) = delete;
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

// The file's chunks besides the pixels.
void ReadMetadata(png_structp png, png_infop info, Image* image) {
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
    png_bytep exif = nullptr;
    png_uint_32 exifLength = 0;
    if (png_get_eXIf_1(png, info, &exifLength, &exif) != 0) {
        image->exif.assign(exif, exif + exifLength);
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

bool ReadPng(const Bytes& file, Image* image, std::string* refusal) {
    PngIo io;
    io.in = &file;
    PngReadGuard guard(&io);
    png_structp png = guard.png();
    png_infop info = guard.info();
    if (info == nullptr) {
        *refusal = "cannot be read: not enough memory";
        return false;
    }
    auto failed = [&io, refusal] {
        *refusal = std::string("is not a PNG image libpng can read: ") + io.error;
        return false;
    };
    if (!RunLibraryStep(png_jmpbuf(png), [png, info, &io] {
            png_set_read_fn(png, &io, ReadData);
            png_read_info(png, info);
        })) {
        return failed();
    }
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    *refusal = SizeRefusal(width, height);
    if (!refusal->empty()) {
        return false;
    }
    if (depth == 16) {
        *refusal = "has 16 bits per channel; only 8-bit images can be converted (save it with "
                   "8 bits per channel first)";
        return false;
    }
    ReadMetadata(png, info, image);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        image->notes.push_back("its palette written as RGB");
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        image->notes.push_back("its transparent " +
                               std::string(type == PNG_COLOR_TYPE_PALETTE ? "palette entries"
                                                                          : "colour") +
                               " kept as an alpha channel");
    }
    const bool gray = (type & PNG_COLOR_MASK_COLOR) == 0;
    if (gray) {
        image->notes.push_back(std::to_string(depth) + "-bit gray written as RGB");
        if (IsGrayProfile(image->iccProfile)) {
            image->iccProfile.clear();
            image->notes.push_back("its gray ICC profile dropped");
        }
    }
    int passes = 1;
    if (!RunLibraryStep(png_jmpbuf(png), [png, info, gray, &passes] {
            if (gray) {
                png_set_gray_to_rgb(png);
            }
            png_set_expand(png);  // palette to RGB, gray below 8 bits to 8, tRNS to alpha
            passes = png_set_interlace_handling(png);
            png_read_update_info(png, info);
        })) {
        return failed();
    }
    const png_byte channels = png_get_channels(png, info);
    image->width = static_cast<std::int32_t>(width);
    image->height = static_cast<std::int32_t>(height);
    image->alpha = channels == 4;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    if (passes == 1) {
        // Row by row, so that memory grows only with rows that are there.
        for (std::size_t y = 0; y < height; ++y) {
            image->samples.resize((y + 1) * rowBytes);
            const png_bytep row = image->samples.data() + y * rowBytes;
            if (!RunLibraryStep(png_jmpbuf(png), [png, row] { png_read_row(png, row, nullptr); })) {
                return failed();
            }
        }
    } else {
        image->samples.resize(rowBytes * height);
        std::vector<png_bytep> rows(height);
        for (std::size_t y = 0; y < height; ++y) {
            rows[y] = image->samples.data() + y * rowBytes;
        }
        const png_bytepp first = rows.data();
        if (!RunLibraryStep(png_jmpbuf(png), [png, first] { png_read_image(png, first); })) {
            return failed();
        }
    }
    if (!RunLibraryStep(png_jmpbuf(png), [png] { png_read_end(png, nullptr); })) {
        return failed();
    }
    return true;
}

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

bool WritePng(const Image& image, Bytes* file, std::vector<std::string>* notes,
              std::string* refusal) {
    if (image.premultiplied) {
        *refusal = "the input's alpha is premultiplied, which PNG cannot hold; write TIFF instead";
        return false;
    }
    if (image.orientation != 1) {
        *refusal = "the input is stored turned or mirrored (orientation " +
                   std::to_string(image.orientation) + "), which only TIFF can keep";
        return false;
    }
    PngIo io;
    io.out = file;
    PngWriteGuard guard(&io);
    png_structp png = guard.png();
    png_infop info = guard.info();
    if (info == nullptr) {
        *refusal = "not enough memory";
        return false;
    }
    auto failed = [&io, refusal] {
        *refusal = std::string("libpng cannot write it: ") + io.error;
        return false;
    };
    const std::string profileName = image.iccName.empty() ? "ICC profile" : image.iccName;
    const Density density = DensityOf(image.resolution);
    const auto width = static_cast<png_uint_32>(image.width);
    const auto height = static_cast<png_uint_32>(image.height);
    bool profileKept = true;
    if (!RunLibraryStep(png_jmpbuf(png), [&] {
            // A profile that libpng finds unfit is dropped with a warning, not an error.
            png_set_benign_errors(png, 1);
            png_set_write_fn(png, &io, WriteData, Flush);
            png_set_IHDR(png, info, width, height, 8,
                         image.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            if (!image.iccProfile.empty()) {
                png_set_iCCP(png, info, profileName.c_str(), PNG_COMPRESSION_TYPE_BASE,
                             image.iccProfile.data(),
                             static_cast<png_uint_32>(image.iccProfile.size()));
                profileKept = png_get_valid(png, info, PNG_INFO_iCCP) != 0;
            } else if (image.pngIntent >= 0) {
                png_set_sRGB(png, info, image.pngIntent);
            }
            if (image.pngGamma > 0) {
                png_set_gAMA_fixed(png, info, image.pngGamma);
            }
            if (image.pngChromaticities.size() == 8) {
                const std::int32_t* c = image.pngChromaticities.data();
                png_set_cHRM_fixed(png, info, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
            }
            if (density.x > 0 && density.y > 0) {
                png_set_pHYs(png, info, density.x, density.y, density.unit);
            }
            if (!image.exif.empty()) {
                png_set_eXIf_1(png, info, static_cast<png_uint_32>(image.exif.size()),
                               const_cast<png_bytep>(image.exif.data()));
            }
            png_write_info(png, info);
        })) {
        return failed();
    }
    if (!profileKept) {
        notes->push_back("the ICC profile is not kept: libpng finds it unfit for an RGB image");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (image.alpha ? 4 : 3);
    for (std::size_t y = 0; y < height; ++y) {
        const png_const_bytep row = image.samples.data() + y * rowBytes;
        if (!RunLibraryStep(png_jmpbuf(png), [png, row] { png_write_row(png, row); })) {
            return failed();
        }
    }
    // Every chunk went before the pixels: with the info structure again,
    // libpng would write the eXIf chunk a second time after them.
    if (!RunLibraryStep(png_jmpbuf(png), [png] { png_write_end(png, nullptr); })) {
        return failed();
    }
    return true;
}

}  // namespace

const ImageCodec kPngCodec = {ImageFormat::kPng, ReadPng, WritePng};

}  // namespace mirrowen_cli
