// SPDX-License-Identifier: MIT
// Bitmaps go through the library's file converter, BmpPathConvert; PNG, JPEG
// and TIFF files through their libraries and the library's in-memory
// converter.
#include "cli/convert/file_conversion.h"

#include <optional>

#include "cli/common/output_format.h"
#include "cli/convert/bitmap_refusal.h"
#include "cli/platform/file_system.h"
#include "mirrowen.h"

namespace mirrowen_cli {

namespace {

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
    if (conversion.factors.red == 0.0) {
        text += " (red 0: no factors)";
    }
    return text;
}

// A path as the library takes it, or "" with `*failure` set.
std::string ForLibrary(const std::string& path, std::string* failure) {
    const std::optional<std::string> narrow = LibraryPath(path);
    if (!narrow) {
        *failure = "the file name " + path +
                   " cannot be given to the library in this system's code page (on Windows 10 "
                   "version 1903 and later the command takes every name)";
        return {};
    }
    return *narrow;
}

}  // namespace

bool FileConversion::EmitInOutputFormat(const Bytes& image, ImageFormat from,
                                        const Conversion& conversion) {
    Bytes result;
    std::string refusal;
    if (!ConvertImageFile(image, from, to_, conversion, in_.Name(false), &result, &notes_,
                          &refusal)) {
        return Fail(refusal);
    }
    return Emit(result);
}

void FileConversion::SetConvertedStatus() {
    status_ = "converted " + in_.Name(false) + " to " + out_.Name(true) +
              ConversionText(conversion_);
    for (const std::string& note : notes_) {
        status_ += "; " + note;
    }
}

bool FileConversion::ReadInput() {
    if (haveData_) {
        return true;
    }
    std::string error;
    if (!in_.Read(console_, &data_, &error)) {
        return Fail(in_.Name(false) + " cannot be read: " + error);
    }
    haveData_ = true;
    return true;
}

bool FileConversion::Emit(const Bytes& bytes) {
    std::string error;
    if (!out_.Write(console_, bytes, &error)) {
        return Fail(out_.Name(true) + " cannot be written: " + error);
    }
    return true;
}

bool FileConversion::Run() {
    // The input's format from its first bytes; one that cannot be read is
    // left to the library's file converter, which names the failure.
    Bytes start;
    std::string error;
    if (in_.standard()) {
        if (!ReadInput()) {
            return false;
        }
        start = data_;
    } else {
        in_.Read(console_, &start, &error, 16);
    }
    from_ = SniffFormat(start);
    to_ = out_.standard() ? from_ : FormatFromName(out_.path()).value_or(from_);
    const bool libraryChecksSameFile = from_ == ImageFormat::kBitmap &&
                                       to_ == ImageFormat::kBitmap && conversion_.converts;
    if (!in_.standard() && !out_.standard() && !libraryChecksSameFile &&
        SameFile(in_.path(), out_.path())) {
        return Fail("the output is the input file itself; write to another file");
    }
    if (!conversion_.converts) {
        return Copy();
    }
    return from_ == ImageFormat::kBitmap ? ConvertBitmap() : ConvertImage();
}

// Colour follow is off: the file as it is, or in another format with the
// same colours.
bool FileConversion::Copy() {
    if (!ReadInput()) {
        return false;
    }
    if (from_ == ImageFormat::kBitmap && to_ != ImageFormat::kBitmap) {
        // Written in another format: only a bitmap that the library would
        // convert, read as it reads it.
        const std::string refusal = BitmapRefusalText(
            in_.Name(false),
            mirrowen::ExamineBitmap(data_.data(), data_.size(),
                                    static_cast<std::int64_t>(data_.size())));
        if (!refusal.empty()) {
            return Fail(refusal);
        }
    }
    if (from_ == to_) {
        if (!Emit(data_)) {
            return false;
        }
        status_ = "colour follow is off: copied " + in_.Name(false) + " unchanged to " +
                  out_.Name(true);
        return true;
    }
    if (!EmitInOutputFormat(data_, from_, conversion_)) {
        return false;
    }
    status_ = "colour follow is off: wrote " + in_.Name(false) + " with its colours unchanged to " +
              out_.Name(true);
    return true;
}

// A bitmap through BmpPathConvert: from the input file or, for standard
// input, a temporary copy; into the output file, or into a temporary file
// that is then passed on to standard output or written in another format.
bool FileConversion::ConvertBitmap() {
    TemporaryFile sourceCopy;
    TemporaryFile converted;
    std::string source = in_.path();
    if (in_.standard()) {
        std::string error;
        if (!sourceCopy.made()) {
            return Fail(sourceCopy.error());
        }
        if (!WriteWholeFile(sourceCopy.path(), data_, &error)) {
            return Fail("cannot keep standard input in " + sourceCopy.path() + ": " + error);
        }
        source = sourceCopy.path();
    }
    const bool direct = !out_.standard() && to_ == ImageFormat::kBitmap;
    if (!direct && !converted.made()) {
        return Fail(converted.error());
    }
    const std::string destination = direct ? out_.path() : converted.path();
    std::string failure;
    const std::string librarySource = ForLibrary(source, &failure);
    const std::string libraryDestination = ForLibrary(destination, &failure);
    if (!failure.empty()) {
        return Fail(failure);
    }
    RgbTriple factors = conversion_.factors;
    const std::int32_t result = BmpPathConvert(librarySource.c_str(), libraryDestination.c_str(),
                                               &factors, conversion_.cct);
    if (result != 0) {
        // What the library's result means for these files.
        return Fail(PathFailureText(source, in_.Name(false), result) + " (result " +
                    std::to_string(result) + ")");
    }
    if (!direct) {
        Bytes bitmap;
        std::string error;
        if (!ReadWholeFile(converted.path(), &bitmap, &error)) {
            return Fail("cannot read the converted bitmap back from " + converted.path() + ": " +
                        error);
        }
        // The converted bitmap as it is, or written in the output's format.
        const Conversion asIs{false, conversion_.cct, conversion_.factors};
        if (to_ == ImageFormat::kBitmap ? !Emit(bitmap)
                                         : !EmitInOutputFormat(bitmap, ImageFormat::kBitmap, asIs)) {
            return false;
        }
    }
    SetConvertedStatus();
    return true;
}

// PNG, JPEG and TIFF in memory.
bool FileConversion::ConvertImage() {
    if (!ReadInput() || !EmitInOutputFormat(data_, from_, conversion_)) {
        return false;
    }
    SetConvertedStatus();
    return true;
}

}  // namespace mirrowen_cli
