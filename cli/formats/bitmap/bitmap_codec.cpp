// SPDX-License-Identifier: MIT
// Bitmaps as images for the other formats: read in every form of
// bitmap_form.h, their rows in the file's order (bottom row first unless
// the height is negative), an embedded profile kept; written as 24-bit
// bitmaps with the standard 54-byte header, which holds no profile, no
// alpha and no orientation.
#include <algorithm>
#include <optional>
#include <vector>

#include "cli/formats/bitmap/bitmap_codec.h"
#include "cli/formats/bitmap/bitmap_file.h"
#include "cli/formats/bitmap/bitmap_pixels.h"
#include "cli/formats/bitmap/bitmap_start.h"
#include "cli/formats/core/exif_orientation.h"

namespace mirrowen_cli {

namespace {

// Turns a bitmap file into bands of rows for another format's encoder, and such bands into a
// 24-bit bitmap file. Decoding has to run in the order Start, ReadRows until the rows are out,
// Finish: Start leaves the source at the pixels, and the other two read on from there through the
// shared `pixels_`. The embedded profile is gathered in file order along the way, or fetched by a
// jump ahead when the encoder needs metadata first. The encoder writes front to back, a header and
// then the rows as they come.
class BitmapDecoder : public ImageDecoder {
public:
    BitmapDecoder(ByteSource& source, const DecodeOptions& options)
        : source_(source), options_(options) {}

    bool Start(ImageInfo* info, std::string* refusal) override {
        if (!ReadBitmapStart(source_, options_, &start_, refusal)) {
            return false;
        }
        const BitmapForm& form = start_.form;
        const mirrowen::BitmapLayout& layout = form.layout;
        // An embedded profile is kept from the bytes up to the pixels (the
        // head first) and from those after the rows: it overlaps no row,
        // but it may lie on both sides of pixel data of no bytes.
        if (layout.profileEmbedded) {
            KeepRange(0, start_.head.data(), start_.head.size(), layout.profileStart,
                      layout.profileEnd, &info->iccProfile);
        }
        if (!ReadToPixels(
                source_, start_,
                [&](std::uint64_t at, const std::uint8_t* data, std::size_t size) {
                    if (layout.profileEmbedded) {
                        KeepRange(at, data, size, layout.profileStart, layout.profileEnd,
                                  &info->iccProfile);
                    }
                    return true;
                },
                refusal)) {
            return false;
        }
        // The jump needs a source that can come back to the pixels. On a pipe a profile behind the
        // rows stays incomplete here, and Finish gathers it.
        if (options_.metadataFirst && !ProfileWhole(*info) && source_.seekable() &&
            !ReadProfileAhead(info, refusal)) {
            return false;
        }
        info->width = layout.width;
        // `rows` is the height without its sign; the row order goes into `bottomUp` instead.
        info->height = static_cast<std::int32_t>(form.rows);
        info->bottomUp = !form.topDown;
        info->alpha = form.hasAlpha();
        std::int32_t x = 0;
        std::int32_t y = 0;
        BitmapResolution(start_.head.data(), form, &x, &y);
        // Both values must be positive; a zero or negative one leaves the resolution as it was in
        // `info`.
        if (x > 0 && y > 0) {
            info->resolution = {Resolution::Unit::kPerMetre, static_cast<double>(x),
                                static_cast<double>(y)};
        }
        rows_.emplace(form, start_.palette);
        // Reads the bytes in start_.early before going on with the source. It is given a pointer
        // into start_, which must therefore not be filled again from here on.
        pixels_.emplace(start_.early.data(), start_.early.size(), source_);
        const bool rle = form.pixels == BitmapPixels::kRle8 || form.pixels == BitmapPixels::kRle4;
        if (rle) {
            rle_.emplace(form);
            // Built on *pixels_, so `pixels_` must exist first. The length given is that of the
            // compressed data alone, without what follows it in the file.
            reader_.emplace(*pixels_, layout.rowsEnd - layout.pixelOffset, nullptr);
        }
        // A run-length row is unpacked to one byte per pixel, one row at a time; other forms are
        // read several file rows at once.
        fileRows_.resize(rle ? static_cast<std::size_t>(layout.width)
                             : static_cast<std::size_t>(layout.rowBytes) *
                                   PixelBand::RowsFor(layout.width));
        return true;
    }

    bool ReadRows(PixelBand* band, std::string* refusal) override {
        const BitmapForm& form = start_.form;
        // Once all rows are read this is 0, and further calls succeed with an empty band.
        const std::size_t left = form.rows - done_;
        const std::size_t count = std::min(band->capacity(), left);
        if (rle_) {
            for (std::size_t r = 0; r < count; ++r) {
                if (!rle_->NextRow(*reader_, fileRows_.data(), refusal)) {
                    return false;
                }
                rows_->Unpack(fileRows_.data(), band, r);
            }
        } else {
            const std::size_t rowBytes = static_cast<std::size_t>(form.layout.rowBytes);
            // Rows of a bitmap of width 0 take no bytes. Without the test on rowBytes the division
            // below would be by zero.
            for (std::size_t r = 0; rowBytes > 0 && r < count;) {
                // The band may hold more rows than the buffer: with a buffer of 10 rows, 25 rows
                // are read as 10, 10 and 5.
                const std::size_t piece = std::min(count - r, fileRows_.size() / rowBytes);
                // Used only to say where a short read began. With pixels at 54, rows of 12 bytes,
                // 4 rows done and r at 2 it is 54 + 6 x 12 = 126.
                const std::uint64_t at = form.layout.pixelOffset + (done_ + r) * rowBytes;
                const std::int64_t got = ReadUpTo(*pixels_, fileRows_.data(), piece * rowBytes);
                if (got != static_cast<std::int64_t>(piece * rowBytes)) {
                    *refusal = ShortReadRefusal(source_, got, at, form.layout.keptBytes);
                    return false;
                }
                for (std::size_t i = 0; i < piece; ++i) {
                    rows_->Unpack(fileRows_.data() + i * rowBytes, band, r + i);
                }
                r += piece;
            }
        }
        done_ += count;
        band->SetRows(count);
        return true;
    }

    bool Finish(ImageInfo* info, std::string* refusal) override {
        const mirrowen::BitmapLayout& layout = start_.form.layout;
        // Only run-length files have a reader. Their last row may be complete before the
        // compressed data ends, and the rest has to be taken so that `pixels_` stands at rowsEnd,
        // where the loop below starts counting.
        if (reader_ && !reader_->Drain()) {
            *refusal = reader_->failed() ? "cannot be read: " + source_.error()
                                         : ShortReadRefusal(source_, 0, pixels_->position(),
                                                            layout.keptBytes);
            return false;
        }
        // The bytes after the pixels that the library keeps, and a profile
        // among them.
        const bool take = !ProfileWhole(*info);
        std::uint64_t at = layout.rowsEnd;
        std::vector<std::uint8_t> piece(65536);
        // These bytes are read even when no profile is wanted from them, so that a file cut short
        // after its rows is still refused. From 1000 to 71536 it takes pieces of 65536 and 5000
        // bytes.
        while (at < layout.keptBytes) {
            const std::size_t want = static_cast<std::size_t>(
                std::min<std::uint64_t>(piece.size(), layout.keptBytes - at));
            const std::int64_t got = ReadUpTo(*pixels_, piece.data(), want);
            if (got != static_cast<std::int64_t>(want)) {
                *refusal = ShortReadRefusal(source_, got, at, layout.keptBytes);
                return false;
            }
            // A profile read ahead is whole already; keeping its bytes again would append them a
            // second time.
            if (take) {
                KeepRange(at, piece.data(), want, layout.profileStart, layout.profileEnd,
                          &info->iccProfile);
            }
            at += want;
        }
        return true;
    }

private:
    // Whether the embedded profile, if any, is all in `info`.
    bool ProfileWhole(const ImageInfo& info) const {
        const mirrowen::BitmapLayout& layout = start_.form.layout;
        // Comparing sizes is enough, as the pieces are added in file order and a profile read
        // ahead is sized in full.
        return !layout.profileEmbedded ||
               info.iccProfile.size() == layout.profileEnd - layout.profileStart;
    }

    // A profile after the rows, read before them for an encoder that needs
    // it first.
    bool ReadProfileAhead(ImageInfo* info, std::string* refusal) {
        const mirrowen::BitmapLayout& layout = start_.form.layout;
        // `pixels_` goes on reading from this source, so its position has to be put back before
        // any row is read.
        const std::uint64_t back = source_.position();
        // The whole profile is read anew from its start, over any part that was gathered before.
        info->iccProfile.resize(static_cast<std::size_t>(layout.profileEnd - layout.profileStart));
        const bool read = source_.Seek(layout.profileStart) &&
                          ReadUpTo(source_, info->iccProfile.data(), info->iccProfile.size()) ==
                              static_cast<std::int64_t>(info->iccProfile.size());
        if (!read || !source_.Seek(back)) {
            *refusal = "cannot be read: " + source_.error();
            return false;
        }
        return true;
    }

    ByteSource& source_;
    DecodeOptions options_;
    BitmapStart start_;
    std::optional<BitmapRows> rows_;
    std::optional<ReplaySource> pixels_;
    std::optional<RleDecoder> rle_;
    std::optional<ByteReader> reader_;
    std::vector<std::uint8_t> fileRows_;
    std::size_t done_ = 0;  // rows read
};

// An empty text means that the image can be written. The function needs no encoder, so
// kBitmapCodec can offer the same check that Start makes.
std::string EncoderRefusal(const ImageInfo& info) {
    if (info.alpha) {
        return "a 24-bit bitmap has no alpha channel to keep the input's in; write PNG or TIFF "
               "instead";
    }
    return {};
}

// The header goes out first and is never returned to, so width and height must be final at Start.
// Rows must arrive bottom row first, as the header's positive height declares; kBitmapCodec states
// this with `bottomUp`.
class BitmapEncoder : public ImageEncoder {
public:
    explicit BitmapEncoder(ByteSink& sink) : sink_(sink) {}

    bool Start(const ImageInfo& info, std::vector<std::string>* notes,
               std::string* refusal) override {
        *refusal = EncoderRefusal(info);
        if (!refusal->empty()) {
            return false;
        }
        if (!info.iccProfile.empty()) {
            notes->push_back("the ICC profile is not kept: the bitmaps written carry none");
        }
        // The header stores whole pixels per metre in signed 32-bit fields, hence the conversion
        // of the unit and the INT32_MAX limit.
        const Resolution perMetre = ResolutionIn(info.resolution, Resolution::Unit::kPerMetre);
        const Bytes header = BitmapFileHeader(
            info.width, info.height,
            static_cast<std::int32_t>(WholeResolution(perMetre.x, INT32_MAX)),
            static_cast<std::int32_t>(WholeResolution(perMetre.y, INT32_MAX)));
        return Write(header.data(), header.size(), refusal);
    }

    bool WriteRows(const PixelBand& band, std::string* refusal) override {
        // The band's rows are a bitmap's rows, padding included.
        return Write(band.bgr(0), band.rows() * band.stride(), refusal);
    }

    bool Finish(const ImageInfo& info, std::vector<std::string>* warnings,
                std::string*) override {
        // An orientation that cannot be stored is only a warning: the pixels are written by now
        // and stay valid.
        if (info.orientation != kUprightOrientation) {
            warnings->push_back("the orientation (" + OrientationText(info.orientation) +
                                ") is not kept: a bitmap has no place for it, so the image is "
                                "shown as stored");
        }
        return true;
    }

private:
    bool Write(const std::uint8_t* data, std::size_t size, std::string* refusal) {
        if (!sink_.Write(data, size)) {
            *refusal = sink_.error();
            return false;
        }
        return true;
    }

    ByteSink& sink_;
};

std::unique_ptr<ImageDecoder> MakeDecoder(ByteSource& source, const DecodeOptions& options) {
    return std::make_unique<BitmapDecoder>(source, options);
}

std::unique_ptr<ImageEncoder> MakeEncoder(ByteSink& sink) {
    return std::make_unique<BitmapEncoder>(sink);
}

}  // namespace

// `decoderSeeks` is false because the decoder manages without seeking; it jumps ahead only where
// the source allows it. A profile behind the rows may thus be complete only after Finish, which is
// why it is listed under metadataAfterPixels.
const ImageCodec kBitmapCodec = {
    ImageFormat::kBitmap, MakeDecoder, MakeEncoder,
    /*bottomUp=*/true, /*decoderSeeks=*/false,
    /*metadataAfterPixels=*/kProfileMetadata, /*metadataBeforePixels=*/0,
    EncoderRefusal};

}  // namespace mirrowen_cli
