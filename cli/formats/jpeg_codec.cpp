// SPDX-License-Identifier: MIT
// JPEG through libjpeg(-turbo), a band of scanlines at a time, decoded into
// and encoded from the library's blue-green-red order (libjpeg-turbo's
// JCS_EXT_BGR). Colour and gray images of 8-bit precision are read (gray
// expanded); CMYK and 12-bit images are refused. A progressive file (or
// one of several scans) is decoded by libjpeg from coefficients of the
// whole image, which it holds: refused when they pass a stated limit, and
// libjpeg's memory is bounded too. Missing image data ends the reading at
// libjpeg's first warning of it, not after libjpeg has filled the rest.
// Written at quality 95 without chroma subsampling, as cjpeg -quality 95
// -sample 1x1 writes (no Huffman optimisation, which would hold the whole
// image), with the ICC profile, the JFIF resolution, Exif data and, from a
// JPEG input, its other application markers (XMP, IPTC, ...).
//
// libjpeg reports an error through OnErrorExit, which longjmps back to the
// RunLibraryStep that made the libjpeg call (see library_step.h). The
// source and destination managers' callbacks call the source and the sink
// and hold nothing when they report a failure.
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#ifndef JCS_EXTENSIONS
#error "the JPEG codec needs libjpeg-turbo's colour space extensions (JCS_EXT_BGR)"
#endif

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "cli/formats/codecs.h"
#include "cli/formats/core/exif_orientation.h"
#include "cli/formats/core/library_step.h"
#include "cli/formats/core/reader_checks.h"

namespace mirrowen_cli {

namespace {

constexpr int kQuality = 95;
constexpr char kExifPrefix[] = "Exif\0";  // six bytes with the final zero
constexpr std::size_t kExifPrefixSize = 6;
constexpr std::size_t kMaxMarkerData = 65533;
constexpr std::size_t kBufferBytes = 65536;
// The most bytes of coefficients held for an image of several scans
// (64 two-byte coefficients a block), and libjpeg's memory limit: those and
// a margin for its tables and row buffers.
constexpr std::uint64_t kMaxCoefficientBytes = std::uint64_t{256} << 20;
constexpr std::uint64_t kMemoryMargin = std::uint64_t{64} << 20;
constexpr long kLibraryMemory = static_cast<long>(kMaxCoefficientBytes + kMemoryMargin);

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
// with gray and warns; such an image is refused at the first warning
// rather than read on (a few bytes may declare a huge image).
void OnEmit(j_common_ptr info, int level) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    const int code = info->err->msg_code;
    if (level < 0 && !errors->missingData && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        errors->missingData = 1;
        (*info->err->format_message)(info, errors->warning);
        std::longjmp(errors->jump, 1);
    }
}

void SetUpErrors(ErrorManager* errors) {
    jpeg_std_error(&errors->manager);
    errors->manager.error_exit = OnErrorExit;
    errors->manager.emit_message = OnEmit;
    errors->message[0] = '\0';
    errors->warning[0] = '\0';
}

// A source manager that reads a ByteSource through a buffer. At its end it
// gives libjpeg an end-of-image marker, with the warning libjpeg's own
// managers give (JWRN_JPEG_EOF), which OnEmit records.
struct SourceManager {
    jpeg_source_mgr manager;
    ByteSource* source;
    bool failed;
    JOCTET buffer[kBufferBytes];
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    SourceManager* m = reinterpret_cast<SourceManager*>(info->src);
    const std::int64_t got = m->source->Read(m->buffer, kBufferBytes);
    if (got <= 0) {
        m->failed = got < 0;
        if (m->failed) {
            ERREXIT(info, JERR_FILE_READ);
        }
        WARNMS(info, JWRN_JPEG_EOF);
        m->buffer[0] = 0xFF;
        m->buffer[1] = JPEG_EOI;
        m->manager.next_input_byte = m->buffer;
        m->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    m->manager.next_input_byte = m->buffer;
    m->manager.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    SourceManager* m = reinterpret_cast<SourceManager*>(info->src);
    while (count > static_cast<long>(m->manager.bytes_in_buffer)) {
        count -= static_cast<long>(m->manager.bytes_in_buffer);
        FillInput(info);
    }
    m->manager.next_input_byte += count;
    m->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// A destination manager that writes to a ByteSink through a buffer.
struct DestinationManager {
    jpeg_destination_mgr manager;
    ByteSink* sink;
    JOCTET buffer[kBufferBytes];
};

void InitDestination(j_compress_ptr info) {
    DestinationManager* m = reinterpret_cast<DestinationManager*>(info->dest);
    m->manager.next_output_byte = m->buffer;
    m->manager.free_in_buffer = kBufferBytes;
}

boolean EmptyOutput(j_compress_ptr info) {
    DestinationManager* m = reinterpret_cast<DestinationManager*>(info->dest);
    if (!m->sink->Write(m->buffer, kBufferBytes)) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    DestinationManager* m = reinterpret_cast<DestinationManager*>(info->dest);
    if (!m->sink->Write(m->buffer, kBufferBytes - m->manager.free_in_buffer)) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

bool IsExif(const jpeg_saved_marker_ptr marker) {
    return marker->marker == JPEG_APP0 + 1 && marker->data_length >= kExifPrefixSize &&
           std::memcmp(marker->data, kExifPrefix, kExifPrefixSize) == 0;
}

bool IsIcc(const jpeg_saved_marker_ptr marker) {
    return marker->marker == JPEG_APP0 + 2 && marker->data_length >= 12 &&
           std::memcmp(marker->data, "ICC_PROFILE", 12) == 0;
}

class IccGuard {
public:
    ~IccGuard() { std::free(profile); }
    JOCTET* profile = nullptr;
    unsigned int length = 0;
};

void ReadMetadata(jpeg_decompress_struct* info, const IccGuard& icc, ImageInfo* image) {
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
            // Data that is not a TIFF structure is no Exif data a reader
            // takes: kept only as the other markers are, into JPEG.
            const bool kept =
                image->exif.empty() &&
                KeepExif(Bytes(marker->data + kExifPrefixSize, marker->data + marker->data_length),
                         image);
            if (!kept) {
                image->jpegMarkers.emplace_back(
                    marker->marker, Bytes(marker->data, marker->data + marker->data_length));
            }
        } else if (!IsIcc(marker)) {
            image->jpegMarkers.emplace_back(
                marker->marker, Bytes(marker->data, marker->data + marker->data_length));
        }
    }
}

// The bytes of the coefficients that libjpeg holds for an image of several
// scans, as its coefficient controller asks for them: each component's
// blocks, rounded up to whole MCUs, of 64 coefficients of 2 bytes.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& info) {
    auto roundUp = [](std::uint64_t n, std::uint64_t m) {
        return m == 0 ? n : (n + m - 1) / m * m;
    };
    std::uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

class JpegDecoder : public ImageDecoder {
public:
    JpegDecoder(ByteSource& source, const DecodeOptions& options) : options_(options) {
        SetUpErrors(&errors_);
        info_.err = &errors_.manager;
        source_->source = &source;
        source_->failed = false;
        source_->manager.init_source = InitSource;
        source_->manager.fill_input_buffer = FillInput;
        source_->manager.skip_input_data = SkipInput;
        source_->manager.resync_to_restart = jpeg_resync_to_restart;
        source_->manager.term_source = TermSource;
        source_->manager.bytes_in_buffer = 0;
        source_->manager.next_input_byte = nullptr;
    }
    // Nothing to release while jpeg_create_decompress has not run (the
    // structure is zeroed).
    ~JpegDecoder() override { jpeg_destroy_decompress(&info_); }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    bool Start(ImageInfo* image, std::string* refusal) override {
        jpeg_decompress_struct* info = &info_;
        SourceManager* source = source_.get();
        if (!RunLibraryStep(errors_.jump, [info, source] {
                jpeg_create_decompress(info);
                info->mem->max_memory_to_use = kLibraryMemory;
                info->src = &source->manager;
                for (int app = 1; app < 16; ++app) {
                    if (app != 14) {  // the Adobe marker, which libjpeg reads and writes itself
                        jpeg_save_markers(info, JPEG_APP0 + app, 0xFFFF);
                    }
                }
                jpeg_read_header(info, TRUE);
            })) {
            return Failed(refusal);
        }
        *refusal = SizeRefusal(info->image_width, info->image_height, options_.maxPixels);
        if (!refusal->empty()) {
            return false;
        }
        if (info->data_precision != 8) {
            *refusal = "has " + std::to_string(info->data_precision) +
                       "-bit samples; only 8-bit images can be converted";
            return false;
        }
        if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
            *refusal = "is a CMYK image; only RGB and gray images can be converted";
            return false;
        }
        if (jpeg_has_multiple_scans(info) && CoefficientBytes(*info) > kMaxCoefficientBytes) {
            *refusal = std::string("is a ") +
                       (info->progressive_mode ? "progressive JPEG image" : "JPEG image of "
                                                                            "several scans") +
                       ", whose " + std::to_string(CoefficientBytes(*info)) +
                       " bytes of coefficients libjpeg would hold whole, more than the " +
                       std::to_string(kMaxCoefficientBytes) +
                       " allowed; only smaller ones can be converted";
            return false;
        }
        IccGuard icc;
        if (!RunLibraryStep(errors_.jump, [info, &icc] {
                jpeg_read_icc_profile(info, &icc.profile, &icc.length);
            })) {
            return Failed(refusal);
        }
        ReadMetadata(info, icc, image);
        if (info->num_components == 1) {
            image->notes.push_back("8-bit gray written as RGB");
            if (IsGrayProfile(image->iccProfile)) {
                image->iccProfile.clear();
                image->notes.push_back("its gray ICC profile dropped");
            }
        }
        info->out_color_space = JCS_EXT_BGR;
        if (!RunLibraryStep(errors_.jump, [info] { jpeg_start_decompress(info); })) {
            return Failed(refusal);
        }
        image->width = static_cast<std::int32_t>(info->output_width);
        image->height = static_cast<std::int32_t>(info->output_height);
        return true;
    }

    bool ReadRows(PixelBand* band, std::string* refusal) override {
        jpeg_decompress_struct* info = &info_;
        const std::size_t count =
            std::min<std::size_t>(band->capacity(), info->output_height - info->output_scanline);
        if (rows_.size() < count) {
            rows_.resize(count);
        }
        for (std::size_t r = 0; r < count; ++r) {
            rows_[r] = band->bgr(r);
        }
        JSAMPARRAY rows = rows_.data();
        const JDIMENSION want = static_cast<JDIMENSION>(count);
        if (!RunLibraryStep(errors_.jump, [info, rows, want] {
                for (JDIMENSION got = 0; got < want;) {
                    got += jpeg_read_scanlines(info, rows + got, want - got);
                }
            })) {
            return Failed(refusal);
        }
        band->SetRows(count);
        return true;
    }

    bool Finish(ImageInfo*, std::string* refusal) override {
        jpeg_decompress_struct* info = &info_;
        if (!RunLibraryStep(errors_.jump, [info] { jpeg_finish_decompress(info); })) {
            return Failed(refusal);
        }
        return true;
    }

private:
    bool Failed(std::string* refusal) const {
        if (source_->failed) {
            *refusal = "cannot be read: " + source_->source->error();
        } else if (errors_.missingData) {
            *refusal = std::string("is cut short or damaged: ") + errors_.warning;
        } else if (errors_.manager.msg_code == JERR_NO_BACKING_STORE) {
            *refusal = "needs more than the " + std::to_string(kLibraryMemory) +
                       " bytes of memory that libjpeg may take";
        } else {
            *refusal = std::string("is not a JPEG image libjpeg can read: ") + errors_.message;
        }
        return false;
    }

    DecodeOptions options_;
    jpeg_decompress_struct info_ = {};
    ErrorManager errors_;
    std::unique_ptr<SourceManager> source_{new SourceManager()};
    std::vector<JSAMPROW> rows_;
};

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

std::string EncoderRefusal(const ImageInfo& info) {
    if (info.alpha) {
        return "JPEG has no alpha channel to keep the input's in; write PNG or TIFF instead";
    }
    return EmptyImageRefusal("JPEG", info);
}

class JpegEncoder : public ImageEncoder {
public:
    explicit JpegEncoder(ByteSink& sink) {
        SetUpErrors(&errors_);
        info_.err = &errors_.manager;
        destination_->sink = &sink;
        destination_->manager.init_destination = InitDestination;
        destination_->manager.empty_output_buffer = EmptyOutput;
        destination_->manager.term_destination = TermDestination;
    }
    ~JpegEncoder() override { jpeg_destroy_compress(&info_); }
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    bool Start(const ImageInfo& image, std::vector<std::string>*,
               std::string* refusal) override {
        *refusal = EncoderRefusal(image);
        if (!refusal->empty()) {
            return false;
        }
        // The APP1 marker's data: the Exif prefix, then the TIFF structure
        // (the input's, or a TIFF file's orientation alone).
        const Bytes exif =
            ExifToWrite(image, kMaxMarkerData - kExifPrefixSize, "a JPEG marker", &warning_);
        Bytes marker;
        if (!exif.empty()) {
            marker.resize(kExifPrefixSize + exif.size());
            std::memcpy(marker.data(), kExifPrefix, kExifPrefixSize);
            std::memcpy(marker.data() + kExifPrefixSize, exif.data(), exif.size());
        }
        jpeg_compress_struct* info = &info_;
        jpeg_destination_mgr* destination = &destination_->manager;
        if (!RunLibraryStep(errors_.jump, [&] {
                jpeg_create_compress(info);
                info->dest = destination;
                info->image_width = static_cast<JDIMENSION>(image.width);
                info->image_height = static_cast<JDIMENSION>(image.height);
                info->input_components = 3;
                info->in_color_space = JCS_EXT_BGR;
                jpeg_set_defaults(info);
                jpeg_set_quality(info, kQuality, TRUE);
                for (int c = 0; c < 3; ++c) {
                    // Every channel at full resolution: no chroma subsampling.
                    info->comp_info[c].h_samp_factor = 1;
                    info->comp_info[c].v_samp_factor = 1;
                }
                SetDensity(image.resolution, info);
                jpeg_start_compress(info, TRUE);
                if (!marker.empty()) {
                    jpeg_write_marker(info, JPEG_APP0 + 1, marker.data(),
                                      static_cast<unsigned>(marker.size()));
                }
                for (const auto& [code, data] : image.jpegMarkers) {
                    jpeg_write_marker(info, code, data.data(), static_cast<unsigned>(data.size()));
                }
                if (!image.iccProfile.empty()) {
                    jpeg_write_icc_profile(info, image.iccProfile.data(),
                                           static_cast<unsigned>(image.iccProfile.size()));
                }
            })) {
            return Failed(refusal);
        }
        return true;
    }

    bool WriteRows(const PixelBand& band, std::string* refusal) override {
        if (rows_.size() < band.rows()) {
            rows_.resize(band.rows());
        }
        for (std::size_t r = 0; r < band.rows(); ++r) {
            // libjpeg reads the rows it is given and changes nothing in them.
            rows_[r] = const_cast<JSAMPROW>(band.bgr(r));
        }
        jpeg_compress_struct* info = &info_;
        JSAMPARRAY rows = rows_.data();
        const JDIMENSION count = static_cast<JDIMENSION>(band.rows());
        if (!RunLibraryStep(errors_.jump, [info, rows, count] {
                for (JDIMENSION done = 0; done < count;) {
                    done += jpeg_write_scanlines(info, rows + done, count - done);
                }
            })) {
            return Failed(refusal);
        }
        return true;
    }

    bool Finish(const ImageInfo&, std::vector<std::string>* warnings,
                std::string* refusal) override {
        jpeg_compress_struct* info = &info_;
        if (!RunLibraryStep(errors_.jump, [info] { jpeg_finish_compress(info); })) {
            return Failed(refusal);
        }
        if (!warning_.empty()) {
            warnings->push_back(warning_);
        }
        return true;
    }

private:
    bool Failed(std::string* refusal) const {
        *refusal = std::string("libjpeg cannot write it: ") + errors_.message;
        return false;
    }

    jpeg_compress_struct info_ = {};
    ErrorManager errors_;
    std::string warning_;  // what of the Exif data is not kept
    std::unique_ptr<DestinationManager> destination_{new DestinationManager()};
    std::vector<JSAMPROW> rows_;
};

std::unique_ptr<ImageDecoder> MakeDecoder(ByteSource& source, const DecodeOptions& options) {
    return std::make_unique<JpegDecoder>(source, options);
}

std::unique_ptr<ImageEncoder> MakeEncoder(ByteSink& sink) {
    return std::make_unique<JpegEncoder>(sink);
}

}  // namespace

const ImageCodec kJpegCodec = {
    ImageFormat::kJpeg, MakeDecoder, MakeEncoder,
    /*bottomUp=*/false, /*decoderSeeks=*/false,
    /*metadataAfterPixels=*/0, /*metadataBeforePixels=*/kExifMetadata | kProfileMetadata,
    EncoderRefusal};

}  // namespace mirrowen_cli
