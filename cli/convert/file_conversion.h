// SPDX-License-Identifier: MIT
// One input of mirrowen convert and its output: the input opened and read
// once, its format told from its first bytes, converted as the run's
// conversion says, and written in the output's format.
#ifndef MIRROWEN_CLI_CONVERT_FILE_CONVERSION_H
#define MIRROWEN_CLI_CONVERT_FILE_CONVERSION_H

#include <string>
#include <vector>

#include "cli/common/bytes.h"
#include "cli/common/console.h"
#include "cli/convert/bitmap_refusal.h"
#include "cli/convert/endpoint.h"
#include "cli/convert/image_conversion.h"
#include "cli/convert/source.h"
#include "cli/formats/image_format.h"

namespace mirrowen_cli {

// One input and its output.
class FileConversion {
public:
    FileConversion(const Conversion& conversion, const FileEndpoint& in, const FileEndpoint& out,
                   const Console& console)
        : conversion_(conversion), in_(in), out_(out), console_(console) {}

    // False with `failure()` set.
    bool Run();
    const std::string& status() const { return status_; }
    const std::string& failure() const { return failure_; }

private:
    bool Fail(const std::string& reason) {
        failure_ = "cannot convert " + in_.Name(false) + " to " + out_.Name(true) + ": " + reason;
        return false;
    }
    bool Emit(const Bytes& bytes);
    // `image` (in the format `from`) written in the output's format through
    // the image codecs, at `conversion`, and passed to the output.
    bool EmitInOutputFormat(const Bytes& image, ImageFormat from, const Conversion& conversion);
    // The status line of a conversion, with what the image codecs noted.
    void SetConvertedStatus();
    // Whether a bitmap goes to a bitmap file through BmpPathConvert: from a
    // regular file, or from a path the command could not open (the
    // library's result then names the failure).
    bool ThroughFileConverter(bool opened, const Source& source) const;
    bool ConvertBitmapFile(const SourceExamination& examination);
    bool ConvertBitmap(Bytes* file);
    bool Copy(const Bytes& file);

    const Conversion& conversion_;
    const FileEndpoint& in_;
    const FileEndpoint& out_;
    const Console& console_;
    ImageFormat from_ = ImageFormat::kBitmap;
    ImageFormat to_ = ImageFormat::kBitmap;
    std::vector<std::string> notes_;
    std::string status_;
    std::string failure_;
};

}  // namespace mirrowen_cli

#endif
