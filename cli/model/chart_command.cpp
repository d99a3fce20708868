// SPDX-License-Identifier: MIT
// mirrowen chart: writes the colour test chart.
#include <sstream>

#include "cli/common/exit_codes.h"
#include "cli/common/printable.h"
#include "cli/common/usage_error.h"
#include "cli/convert/endpoint.h"
#include "cli/formats/codec.h"
#include "cli/model/chart.h"
#include "cli/model/model_commands.h"

namespace mirrowen_cli {

namespace {

const char kUsage[] =
    "Usage: mirrowen chart [--quiet] OUT\n"
    "\n"
    "Writes a 384 x 256 colour test chart: a grey scale, primaries and\n"
    "secondaries, light and dark hues, a hue ramp and a grey ramp. OUT is\n"
    "written in the format of its extension (.png, .jpg, .tif, where this build\n"
    "has them), as a 24-bit bitmap otherwise; '-' writes the bitmap to standard\n"
    "output.\n"
    "\n"
    "  -q, --quiet   no status message\n"
    "  --            ends the options: the next argument is the file\n";

}  // namespace

int RunChart(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << kUsage;
        return kExitSuccess;
    }
    std::vector<std::string> files;
    bool quiet = false;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (optionsEnded || !LooksLikeOption(arg)) {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-q" || arg == "--quiet") {
            quiet = true;
        } else {
            return UsageError(err, "chart", "unknown option " + Quoted(arg));
        }
    }
    if (files.size() != 1 || files[0].empty()) {
        return UsageError(err, "chart", "expected one output file");
    }
    const FileEndpoint output(files[0]);
    Bytes bytes = EncodeBitmapFile(MakeTestChart());
    const ImageFormat format = output.standard()
                                   ? ImageFormat::kBitmap
                                   : FormatFromName(output.path()).value_or(ImageFormat::kBitmap);
    std::string error;
    if (format != ImageFormat::kBitmap) {
        const ImageCodec* reader = FindCodec(ImageFormat::kBitmap);
        const ImageCodec* writer = FindCodec(format);
        Image chart;
        std::vector<std::string> notes;
        Bytes encoded;
        if (writer == nullptr) {
            err << "mirrowen chart: cannot write " << output.path() << ": this build of mirrowen "
                << "was made without " << FormatLibrary(format) << "\n";
            return kExitFailure;
        }
        if (!reader->read(bytes, &chart, &error) ||
            !writer->write(chart, &encoded, &notes, &error)) {
            err << "mirrowen chart: cannot write " << output.path() << ": " << error << "\n";
            return kExitFailure;
        }
        bytes = std::move(encoded);
    }
    std::istringstream nothing;
    if (!output.Write(Console{nothing, out, err, false}, bytes, &error)) {
        err << "mirrowen chart: cannot write " << output.Name(true) << ": " << error << "\n";
        return kExitFailure;
    }
    if (!quiet) {
        err << "wrote the test chart to " << output.Name(true) << "\n";
    }
    return kExitSuccess;
}

}  // namespace mirrowen_cli
