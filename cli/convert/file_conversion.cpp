// SPDX-License-Identifier: MIT
// A bitmap file converted into a bitmap file goes through the library's
// file converter, BmpPathConvert. Every other input is read once into
// memory: bitmaps through the library's bitmap layout and its in-memory
// converter, BmpBufferConvert; PNG, JPEG and TIFF files through their
// codecs and BmpBufferConvert.
#include "cli/convert/file_conversion.h"

#include <optional>

#include "cli/common/output_format.h"
#include "cli/convert/pixel_pass.h"
#include "cli/platform/file_system.h"
#include "convert/bitmap_layout.h"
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

// The library's examination of a bitmap file held whole.
mirrowen::BitmapLayout ExamineWhole(const Bytes& file) {
    const auto size = static_cast<std::int64_t>(file.size());
    return mirrowen::ExamineBitmap(file.data(), file.size(), size);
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

bool FileConversion::Emit(const Bytes& bytes) {
    std::string error;
    if (!out_.Write(console_, bytes, &error)) {
        return Fail(out_.Name(true) + " cannot be written: " + error);
    }
    return true;
}

bool FileConversion::ThroughFileConverter(bool opened, const Source& source) const {
    return conversion_.converts && from_ == ImageFormat::kBitmap && to_ == ImageFormat::kBitmap &&
           !in_.standard() && !out_.standard() && (!opened || source.regularBytes() >= 0);
}

bool FileConversion::Run() {
    // The input's first bytes: enough for its signature and, for a bitmap,
    // for the library's examination of its headers.
    static_assert(mirrowen::kBitmapHeadBytes >= kSignatureBytes, "the head holds a signature");
    Source source(in_, console_);
    std::string error;
    const bool opened = source.Open(&error) && source.ReadTo(mirrowen::kBitmapHeadBytes, &error);
    from_ = opened ? SniffFormat(source.bytes()) : ImageFormat::kBitmap;
    to_ = out_.standard() ? from_ : FormatFromName(out_.path()).value_or(from_);
    if (ThroughFileConverter(opened, source)) {
        SourceExamination examination;
        if (opened) {
            examination.layout = mirrowen::ExamineBitmap(
                source.bytes().data(), source.bytes().size(), source.regularBytes());
        } else {
            examination.unread = error;
        }
        source.Close();
        return ConvertBitmapFile(examination);
    }
    if (!opened) {
        return Fail(in_.Name(false) + " cannot be read: " + error);
    }
    if (!in_.standard() && !out_.standard() && SameFile(in_.path(), out_.path())) {
        return Fail("the output is the input file itself; write to another file");
    }
    if (!source.ReadAll(&error)) {
        return Fail(in_.Name(false) + " cannot be read: " + error);
    }
    source.Close();
    Bytes& file = source.bytes();
    if (!conversion_.converts) {
        return Copy(file);
    }
    if (from_ == ImageFormat::kBitmap) {
        return ConvertBitmap(&file);
    }
    // PNG, JPEG and TIFF in memory.
    if (!EmitInOutputFormat(file, from_, conversion_)) {
        return false;
    }
    SetConvertedStatus();
    return true;
}

// Colour follow is off: the file as it is, or in another format with the
// same colours.
bool FileConversion::Copy(const Bytes& file) {
    if (from_ == ImageFormat::kBitmap && to_ != ImageFormat::kBitmap) {
        // Written in another format: only a bitmap that the library would
        // convert, read as it reads it.
        const std::string refusal = BitmapRefusalText(in_.Name(false), ExamineWhole(file));
        if (!refusal.empty()) {
            return Fail(refusal);
        }
    }
    if (from_ == to_) {
        if (!Emit(file)) {
            return false;
        }
        status_ = "colour follow is off: copied " + in_.Name(false) + " unchanged to " +
                  out_.Name(true);
        return true;
    }
    if (!EmitInOutputFormat(file, from_, conversion_)) {
        return false;
    }
    status_ = "colour follow is off: wrote " + in_.Name(false) + " with its colours unchanged to " +
              out_.Name(true);
    return true;
}

// A bitmap file to a bitmap file through BmpPathConvert, which reads the
// source itself.
bool FileConversion::ConvertBitmapFile(const SourceExamination& examination) {
    std::string failure;
    const std::string librarySource = ForLibrary(in_.path(), &failure);
    const std::string libraryDestination = ForLibrary(out_.path(), &failure);
    if (!failure.empty()) {
        return Fail(failure);
    }
    RgbTriple factors = conversion_.factors;
    const std::int32_t result = BmpPathConvert(librarySource.c_str(), libraryDestination.c_str(),
                                               &factors, conversion_.cct);
    if (result != 0) {
        // 13 is both "the same file" and "access denied": the command looks.
        const bool sameFile = result == MIRROWEN_SAME_FILE && SameFile(in_.path(), out_.path());
        return Fail(PathFailureText(in_.Name(false), examination, result, sameFile) +
                    " (result " + std::to_string(result) + ")");
    }
    SetConvertedStatus();
    return true;
}

// A bitmap held in memory, as the library's bitmap layout reads it: its
// rows converted in place by BmpBufferConvert and written as the bytes
// BmpPathConvert would write, or decoded and written in another format.
bool FileConversion::ConvertBitmap(Bytes* file) {
    const mirrowen::BitmapLayout layout = ExamineWhole(*file);
    // A refusal names -1, the result BmpPathConvert gives such a file.
    const std::string refusal = BitmapRefusalText(in_.Name(false), layout);
    if (!refusal.empty()) {
        return Fail(refusal + " (result -1)");
    }
    if (to_ != ImageFormat::kBitmap) {
        if (!EmitInOutputFormat(*file, ImageFormat::kBitmap, conversion_)) {
            return false;
        }
    } else {
        RgbTriple factors = conversion_.factors;
        if (!ConvertBitmapFileRows(file, layout, &factors, conversion_.cct)) {
            return Fail("the library's converter refused its rows (result -1)");
        }
        if (!Emit(*file)) {
            return false;
        }
    }
    SetConvertedStatus();
    return true;
}

}  // namespace mirrowen_cli
