// SPDX-License-Identifier: MIT
// One input of mirrowen convert and its output: the input opened and read
// once from its start (a pipe copied to a scratch file first where the
// formats need to seek), its format told from its first bytes, converted as
// the run's conversion says a band of rows at a time, and written in the
// output's format to an output that is replaced only when it is whole.
#ifndef MIRROWEN_CLI_CONVERT_FILE_CONVERSION_H
#define MIRROWEN_CLI_CONVERT_FILE_CONVERSION_H

#include <string>
#include <vector>

#include "cli/common/console.h"
#include "cli/convert/conversion.h"
#include "cli/convert/endpoint.h"
#include "cli/convert/image_conversion.h"
#include "cli/formats/core/byte_source.h"
#include "cli/formats/core/image_format.h"

namespace mirrowen_cli {

// One input and its output.
class FileConversion {
public:
    FileConversion(const Conversion& conversion, const FileEndpoint& in, const FileEndpoint& out,
                   const Console& console)
        : conversion_(conversion), in_(in), out_(out), console_(console) {}

    // False with `failure()` set.
    bool Run();
    // The status line of a conversion that succeeded.
    const std::string& status() const { return status_; }
    // What the output does not keep that a reader should know, one line each.
    const std::vector<std::string>& warnings() const { return notes_.warnings; }
    const std::string& failure() const { return failure_; }

private:
    bool Fail(const std::string& reason) {
        failure_ = "cannot convert " + in_.Name(false) + " to " + out_.Name(true) + ": " + reason;
        return false;
    }
    // Whether the output is the input file itself, by any name; for
    // standard input, the file it was opened on (`- out.bmp < out.bmp`).
    bool OutputIsInput() const;
    // The conversion itself, from `input` into `sink`.
    bool Write(ByteSource& input, ByteSink& sink, std::string* refusal);
    // Colour follow off, the same format: the input as it is, once its
    // decoder has read it all as a conversion would.
    bool Copy(ByteSource& input, ByteSink& sink, std::string* refusal);

    const Conversion& conversion_;
    const FileEndpoint& in_;
    const FileEndpoint& out_;
    const Console& console_;
    ImageFormat from_ = ImageFormat::kBitmap;
    ImageFormat to_ = ImageFormat::kBitmap;
    // How the bytes go, chosen once from the formats and the conversion:
    // copied as they are (colour follow off, the same format), a bitmap
    // rewritten in its own form, or decoder to encoder.
    enum class Route { kCopy, kRewrite, kCodecs };
    Route route_ = Route::kCodecs;
    ConversionNotes notes_;
    std::string status_;
    std::string failure_;
};

}  // namespace mirrowen_cli

#endif
