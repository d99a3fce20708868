// SPDX-License-Identifier: MIT
// JPEG through libjpeg(-turbo). Colour and gray images of 8-bit precision
// are read as RGB (gray expanded); CMYK and 12-bit images are refused.
// Written at quality 95 without chroma subsampling, with the ICC profile,
// the JFIF resolution, Exif data and, from a JPEG input, its other
// application markers (XMP, IPTC, ...).
//
// libjpeg reports an error through OnErrorExit, which longjmps back to the
// RunLibraryStep that made the libjpeg call (see library_step.h).
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "cli/formats/codecs.h"
#include "cli/formats/library_step.h"
#include "cli/formats/reader_checks.h"

namespace mirrowen_cli {

namespace {

constexpr int kQuality = 95;
constexpr char kExifPrefix[] = "Exif\0";  // six bytes with the final zero
constexpr std::size_t kExifPrefixSize = 6;
constexpr std::size_t kMaxMarkerData = 65533;

struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int missingData = 0;  // a warning that image data is missing was given
    char warning[JMSG_LENGTH_MAX];
};

void OnErrorExit(j_common_ptr info) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings and traces are not shown. The library fills missing image data
// with gray and warns; such an image is refused rather than read.
void OnEmit(j_common_ptr info, int level) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    const int code = info->err->msg_code;
    if (level < 0 && !errors->missingData && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        errors->missingData = 1;
        (*info->err->format_message)(info, errors->warning);
    }
}

void SetUpErrors(ErrorManager* errors) {
    jpeg_std_error(&errors->manager);
    errors->manager.error_exit = OnErrorExit;
    errors->manager.emit_message = OnEmit;
    errors->message[0] = '\0';
    errors->warning[0] = '\0';
}

// The decompression's memory, released on every way out; nothing to
// release while jpeg_create_decompress has not run (the structure is zeroed).
class DecompressGuard {
public:
    explicit DecompressGuard(jpeg_decompress_struct* info) : info_(info) {}
    ~DecompressGuard() { jpeg_destroy_decompress(info_); }
    DecompressGuard(const DecompressGuard&) = delete;
    DecompressGuard& operator=(const DecompressGuard&) = delete;

private:
    jpeg_decompress_struct* info_;
};

// The compression's memory and jpeg_mem_dest's output, as above.
class CompressGuard {
public:
    explicit CompressGuard(jpeg_compress_struct* info) : info_(info) {}
    ~CompressGuard() {
        jpeg_destroy_compress(info_);
        std::free(buffer);
    }
    CompressGuard(const CompressGuard&) = delete;
    CompressGuard& operator=(const CompressGuard&) = delete;
    unsigned char* buffer = nullptr;  // jpeg_mem_dest's output
    unsigned long size = 0;

private:
    jpeg_compress_struct* info_;
};

class IccGuard {
public:
    ~IccGuard() { std::free(profile); }
    JOCTET* profile = nullptr;
    unsigned int length = 0;
};

bool IsExif(const jpeg_saved_marker_ptr marker) {
    return marker->marker == JPEG_APP0 + 1 && marker->data_length >= kExifPrefixSize &&
           std::memcmp(marker->data, kExifPrefix, kExifPrefixSize) == 0;
}

bool IsIcc(const jpeg_saved_marker_ptr marker) {
    return marker->marker == JPEG_APP0 + 2 && marker->data_length >= 12 &&
           std::memcmp(marker->data, "ICC_PROFILE", 12) == 0;
}

void ReadMetadata(jpeg_decompress_struct* info, const IccGuard& icc, Image* image) {
    if (icc.profile != nullptr) {
        image->iccProfile.assign(icc.profile, icc.profile + icc.length);
    }
    if (info->saw_JFIF_marker && info->X_density > 0 && info->Y_density > 0) {
        const Resolution::Unit unit = info->density_unit == 1   ? Resolution::Unit::kPerInch
                                      : info->density_unit == 2 ? Resolution::Unit::kPerCentimetre
                                                                : Resolution::Unit::kAspectOnly;
        // JFIF's default 1:1 aspect says nothing.
        if (unit != Resolution::Unit::kAspectOnly || info->X_density != info->Y_density) {
            image->resolution = {unit, static_cast<double>(info->X_density),
                                 static_cast<double>(info->Y_density)};
        }
    }
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker != nullptr;
         marker = marker->next) {
        if (IsExif(marker)) {
            image->exif.assign(marker->data + kExifPrefixSize, marker->data + marker->data_length);
        } else if (!IsIcc(marker)) {
            image->jpegMarkers.emplace_back(
                marker->marker, Bytes(marker->data, marker->data + marker->data_length));
        }
    }
}

bool ReadJpeg(const Bytes& file, Image* image, std::string* refusal) {
    jpeg_decompress_struct info = {};
    ErrorManager errors;
    SetUpErrors(&errors);
    info.err = &errors.manager;
    DecompressGuard guard(&info);
    IccGuard icc;
    auto failed = [&errors, refusal] {
        *refusal = std::string("is not a JPEG image libjpeg can read: ") + errors.message;
        return false;
    };
    if (!RunLibraryStep(errors.jump, [&info, &file] {
            jpeg_create_decompress(&info);
            jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
            for (int app = 1; app < 16; ++app) {
                if (app != 14) {  // the Adobe marker, which the library reads and writes itself
                    jpeg_save_markers(&info, JPEG_APP0 + app, 0xFFFF);
                }
            }
            jpeg_read_header(&info, TRUE);
        })) {
        return failed();
    }
    *refusal = SizeRefusal(info.image_width, info.image_height);
    if (!refusal->empty()) {
        return false;
    }
    if (info.data_precision != 8) {
        *refusal = "has " + std::to_string(info.data_precision) +
                   "-bit samples; only 8-bit images can be converted";
        return false;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        *refusal = "is a CMYK image; only RGB and gray images can be converted";
        return false;
    }
    if (!RunLibraryStep(errors.jump, [&info, &icc] {
            jpeg_read_icc_profile(&info, &icc.profile, &icc.length);
        })) {
        return failed();
    }
    ReadMetadata(&info, icc, image);
    if (info.num_components == 1) {
        image->notes.push_back("8-bit gray written as RGB");
        if (IsGrayProfile(image->iccProfile)) {
            image->iccProfile.clear();
            image->notes.push_back("its gray ICC profile dropped");
        }
    }
    info.out_color_space = JCS_RGB;
    if (!RunLibraryStep(errors.jump, [&info] { jpeg_start_decompress(&info); })) {
        return failed();
    }
    image->width = static_cast<std::int32_t>(info.output_width);
    image->height = static_cast<std::int32_t>(info.output_height);
    const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * 3;
    while (info.output_scanline < info.output_height) {
        // Row by row, so that memory grows only with rows that are there.
        image->samples.resize((info.output_scanline + std::size_t{1}) * rowBytes);
        JSAMPROW row = image->samples.data() + info.output_scanline * rowBytes;
        if (!RunLibraryStep(errors.jump, [&info, &row] { jpeg_read_scanlines(&info, &row, 1); })) {
            return failed();
        }
    }
    if (!RunLibraryStep(errors.jump, [&info] { jpeg_finish_decompress(&info); })) {
        return failed();
    }
    if (errors.missingData) {
        *refusal = std::string("is cut short or damaged: ") + errors.warning;
        return false;
    }
    return true;
}

void SetDensity(const Resolution& resolution, jpeg_compress_struct* info) {
    Resolution r = resolution;
    if (r.unit == Resolution::Unit::kPerMetre) {
        r = ResolutionIn(r, Resolution::Unit::kPerInch);
    }
    const unsigned x = WholeResolution(r.x, 65535);
    const unsigned y = WholeResolution(r.y, 65535);
    if (r.unit == Resolution::Unit::kNone || x == 0 || y == 0) {
        return;
    }
    info->density_unit = r.unit == Resolution::Unit::kPerInch        ? 1
                         : r.unit == Resolution::Unit::kPerCentimetre ? 2
                                                                      : 0;
    info->X_density = static_cast<UINT16>(x);
    info->Y_density = static_cast<UINT16>(y);
}

bool WriteJpeg(const Image& image, Bytes* file, std::vector<std::string>* notes,
               std::string* refusal) {
    if (image.alpha) {
        *refusal = "JPEG has no alpha channel to keep the input's in; write PNG or TIFF instead";
        return false;
    }
    if (image.orientation != 1) {
        *refusal = "the input is stored turned or mirrored (orientation " +
                   std::to_string(image.orientation) + "), which only TIFF can keep";
        return false;
    }
    // The APP1 marker's data: the Exif prefix, then the TIFF structure.
    const bool keepExif =
        !image.exif.empty() && kExifPrefixSize + image.exif.size() <= kMaxMarkerData;
    if (!image.exif.empty() && !keepExif) {
        notes->push_back("the Exif data is not kept: it is larger than a JPEG marker holds");
    }
    Bytes exif;
    if (keepExif) {
        exif.resize(kExifPrefixSize + image.exif.size());
        std::memcpy(exif.data(), kExifPrefix, kExifPrefixSize);
        std::memcpy(exif.data() + kExifPrefixSize, image.exif.data(), image.exif.size());
    }
    jpeg_compress_struct info = {};
    ErrorManager errors;
    SetUpErrors(&errors);
    info.err = &errors.manager;
    CompressGuard guard(&info);
    auto failed = [&errors, refusal] {
        *refusal = std::string("libjpeg cannot write it: ") + errors.message;
        return false;
    };
    if (!RunLibraryStep(errors.jump, [&] {
            jpeg_create_compress(&info);
            jpeg_mem_dest(&info, &guard.buffer, &guard.size);
            info.image_width = static_cast<JDIMENSION>(image.width);
            info.image_height = static_cast<JDIMENSION>(image.height);
            info.input_components = 3;
            info.in_color_space = JCS_RGB;
            jpeg_set_defaults(&info);
            jpeg_set_quality(&info, kQuality, TRUE);
            for (int c = 0; c < 3; ++c) {
                // Every channel at full resolution: no chroma subsampling.
                info.comp_info[c].h_samp_factor = 1;
                info.comp_info[c].v_samp_factor = 1;
            }
            info.optimize_coding = TRUE;
            SetDensity(image.resolution, &info);
            jpeg_start_compress(&info, TRUE);
            if (keepExif) {
                jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(),
                                  static_cast<unsigned>(exif.size()));
            }
            for (const auto& [marker, data] : image.jpegMarkers) {
                jpeg_write_marker(&info, marker, data.data(), static_cast<unsigned>(data.size()));
            }
            if (!image.iccProfile.empty()) {
                jpeg_write_icc_profile(&info, image.iccProfile.data(),
                                       static_cast<unsigned>(image.iccProfile.size()));
            }
        })) {
        return failed();
    }
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.samples.data() + info.next_scanline * rowBytes);
        if (!RunLibraryStep(errors.jump, [&info, &row] { jpeg_write_scanlines(&info, &row, 1); })) {
            return failed();
        }
    }
    if (!RunLibraryStep(errors.jump, [&info] { jpeg_finish_compress(&info); })) {
        return failed();
    }
    file->assign(guard.buffer, guard.buffer + guard.size);
    return true;
}

}  // namespace

const ImageCodec kJpegCodec = {ImageFormat::kJpeg, ReadJpeg, WriteJpeg};

}  // namespace mirrowen_cli
