// SPDX-License-Identifier: MIT
// Every input is read once, from its start, a band of rows at a time: a
// bitmap converted into a bitmap is rewritten in its own form (for the
// library's 24-bit files, the bytes BmpPathConvert writes); every other
// pair goes from one codec's decoder through the library's BmpBufferConvert
// to the other's encoder.
#include "cli/convert/file_conversion.h"

#include <iostream>
#include <optional>
#include <vector>

#include "cli/common/output_format.h"
#include "cli/convert/pixel_pass.h"
#include "cli/convert/source.h"
#include "cli/formats/bitmap/bitmap_rewrite.h"
#include "cli/formats/codec_table.h"
#include "cli/formats/core/scratch_file.h"
#include "cli/platform/file_system.h"
#include "convert/bitmap_layout.h"

namespace mirrowen_cli {

namespace {

// Bytes copied at a time when colour follow is off.
constexpr std::size_t kCopyPieceBytes = std::size_t{1} << 20;

std::string TripleText(const RgbTriple& t) {
    return FormatNumber(t.red, false) + ", " + FormatNumber(t.green, false) + ", " +
           FormatNumber(t.blue, false);
}

// " at setting 5000 (model temperature 6744 K), factors 1.000000, ...".
std::string ConversionText(const Conversion& conversion) {
    std::string text = " at setting " + std::to_string(conversion.cct);
    if (conversion.cct != 0) {
        text += " (model temperature " + FormatTemperature(conversion.cct, false) + " K)";
    }
    text += ", factors " + TripleText(conversion.factors);
    // A red factor of exactly 0 is flagged, since the converter then works with 1, 1, 1 instead of
    // the factors printed.
    if (conversion.factors.red == 0.0) {
        text += " (red 0: no factors)";
    }
    return text;
}

}  // namespace

bool FileConversion::OutputIsInput() const {
    if (out_.standard()) {
        return false;
    }
    if (!in_.standard()) {
        return SameFile(in_.path(), out_.path());
    }
    // Standard input is the process's own only when the console reads it.
    return &console_.in == &std::cin && StandardInputIs(out_.path());
}

bool FileConversion::Run() {
    // The input's first bytes: enough for its signature and, for a bitmap,
    // for the library's examination of its headers.
    static_assert(mirrowen::kBitmapHeadBytes >= kSignatureBytes, "the head holds a signature");
    Source source(in_, console_);
    std::string reason;
    if (!source.Open(&reason) || !source.Peek(mirrowen::kBitmapHeadBytes, &reason)) {
        return Fail(reason);
    }
    from_ = SniffFormat(source.head());
    to_ = out_.standard() ? from_ : FormatFromName(out_.path()).value_or(from_);
    if (OutputIsInput()) {
        return Fail("the output is the input file itself; write to another file");
    }
    reason = MissingCodec(from_, true, in_.Name(false));
    if (reason.empty()) {
        reason = MissingCodec(to_, false, in_.Name(false));
    }
    if (!reason.empty()) {
        return Fail(reason);
    }
    // A pipe's bytes go to a scratch file first where the conversion seeks.
    if (!conversion_.converts && from_ == to_) {
        route_ = Route::kCopy;
    } else if (conversion_.converts && from_ == ImageFormat::kBitmap &&
               to_ == ImageFormat::kBitmap) {
        route_ = Route::kRewrite;
    }
    const bool seeks =
        route_ == Route::kCopy ||
        (route_ == Route::kCodecs && NeedsSeeking(*FindCodec(from_), *FindCodec(to_)));
    ScratchFile spool;
    std::optional<ScratchSource> spooled;
    ByteSource* input = &source;
    if (seeks && !source.seekable()) {
        if (!spool.Open() || !SpoolInto(source, spool, &reason)) {
            return Fail(!source.error().empty()
                            ? in_.Name(false) + " cannot be read: " + source.error()
                            : "no room to keep " + in_.Name(false) + " in a temporary file: " +
                                  spool.error());
        }
        spooled.emplace(spool);
        input = &*spooled;
    }
    Destination destination(out_, console_);
    if (!destination.Open(&reason)) {
        return Fail(out_.Name(true) + " cannot be written: " + reason);
    }
    std::string refusal;
    if (!Write(*input, destination.sink(), &refusal)) {
        const std::string& written = destination.sink().error();
        return Fail(written.empty() ? refusal : out_.Name(true) + " cannot be written: " + written);
    }
    if (!destination.Commit(&reason)) {
        return Fail(out_.Name(true) + " cannot be written: " + reason);
    }
    if (route_ == Route::kCopy) {
        status_ = "colour follow is off: copied " + in_.Name(false) + " unchanged to " +
                  out_.Name(true);
    } else if (!conversion_.converts) {
        status_ = "colour follow is off: wrote " + in_.Name(false) +
                  " with its colours unchanged to " + out_.Name(true);
    } else {
        status_ = "converted " + in_.Name(false) + " to " + out_.Name(true) +
                  ConversionText(conversion_);
        for (const std::string& note : notes_.notes) {
            status_ += "; " + note;
        }
    }
    return true;
}

bool FileConversion::Write(ByteSource& input, ByteSink& sink, std::string* refusal) {
    if (route_ == Route::kCopy) {
        return Copy(input, sink, refusal);
    }
    if (route_ == Route::kRewrite) {
        LibraryPass pass(conversion_);
        std::string why;
        if (!RewriteBitmap(input, sink, {conversion_.maxPixels, false}, pass, &why)) {
            *refusal = in_.Name(false) + " " + why;
            return false;
        }
        return true;
    }
    return ConvertImage(input, *FindCodec(from_), *FindCodec(to_), sink, conversion_,
                        in_.Name(false), &notes_, refusal);
}

bool FileConversion::Copy(ByteSource& input, ByteSink& sink, std::string* refusal) {
    // The whole image is decoded before the first byte is copied, so a damaged input is refused
    // with nothing written to the sink.
    if (!CheckImage(input, *FindCodec(from_), conversion_, in_.Name(false), refusal)) {
        return false;
    }
    // The check has moved the source past the image's start; without going back, the copy would
    // lose what the decoder read.
    if (!input.Seek(0)) {
        *refusal = in_.Name(false) + " cannot be read: " + input.error();
        return false;
    }
    std::vector<std::uint8_t> piece(kCopyPieceBytes);
    // A read may fill less than the piece, so only `got` bytes are passed on. With full reads, an
    // input of 2.5 MiB goes out as 1, 1 and 0.5 MiB, and the next read, giving 0, ends the loop.
    for (;;) {
        const std::int64_t got = input.Read(piece.data(), piece.size());
        if (got < 0) {
            *refusal = in_.Name(false) + " cannot be read: " + input.error();
            return false;
        }
        if (got == 0) {
            return true;
        }
        // `*refusal` stays empty here, which lets Run report the sink's error instead.
        if (!sink.Write(piece.data(), static_cast<std::size_t>(got))) {
            return false;
        }
    }
}

}  // namespace mirrowen_cli
