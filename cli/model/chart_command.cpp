// SPDX-License-Identifier: MIT
// mirrowen chart: writes the colour test chart.
#include <sstream>

#include "cli/common/exit_codes.h"
#include "cli/common/printable.h"
#include "cli/common/usage_error.h"
#include "cli/convert/endpoint.h"
#include "cli/convert/image_conversion.h"
#include "cli/formats/bitmap/bitmap_file.h"
#include "cli/formats/codec_table.h"
#include "cli/formats/core/codec.h"
#include "cli/model/chart.h"
#include "cli/model/model_commands.h"

namespace mirrowen_cli {

namespace {

// Builds the test chart in memory as a complete bitmap file, then writes it to a file or to
// standard output. RunChart settles the arguments, the format and its codec before it opens the
// destination. A bitmap goes out as it stands, while another format is encoded from it by
// ConvertImage with colour conversion off. Commit comes last, and the status line goes to the
// error stream, which keeps it out of a bitmap sent to standard output.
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
        // After "--" even a dash name is a file: `chart -- -q` writes to a file named -q.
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
    const Bytes bitmap = EncodeBitmapFile(MakeTestChart());
    // Standard output has no extension to go by, so it gets the bitmap, as does a name whose
    // format is not recognised.
    const ImageFormat format = output.standard()
                                   ? ImageFormat::kBitmap
                                   : FormatFromName(output.path()).value_or(ImageFormat::kBitmap);
    // A name can be recognised although this build has no codec for it; stopping here means the
    // destination is never opened.
    const ImageCodec* writer = FindCodec(format);
    if (writer == nullptr) {
        err << "mirrowen chart: cannot write " << output.Name(true) << ": this build of mirrowen "
            << "was made without " << FormatLibrary(format) << "\n";
        return kExitFailure;
    }
    // An empty stream fills the input place of Console, since the chart comes from memory.
    std::istringstream nothing;
    const Console console{nothing, out, err, false};
    Destination destination(output, console);
    std::string error;
    bool written = destination.Open(&error);
    if (written) {
        if (format == ImageFormat::kBitmap) {
            // The outcome of this write is picked up from the sink's error() below, which is why
            // `written` stays true here.
            destination.sink().Write(bitmap.data(), bitmap.size());
        } else {
            // The bitmap through the other format's encoder, its colours as they are.
            Conversion asItIs;
            asItIs.converts = false;
            MemorySource chart(bitmap.data(), bitmap.size());
            ConversionNotes notes;
            written = ConvertImage(chart, *FindCodec(ImageFormat::kBitmap), *writer,
                                   destination.sink(), asItIs, "the chart", &notes, &error);
        }
        // A fault of the output itself says more than the encoder's.
        if (!destination.sink().error().empty()) {
            error = destination.sink().error();
            // Without this, a failed bitmap write would still reach Commit, as `written` is true
            // from Open.
            written = false;
        }
    }
    // The order matters: Commit is skipped once anything failed, so the earlier message in `error`
    // is the one printed.
    if (!written || !destination.Commit(&error)) {
        err << "mirrowen chart: cannot write " << output.Name(true) << ": " << error << "\n";
        return kExitFailure;
    }
    if (!quiet) {
        err << "wrote the test chart to " << output.Name(true) << "\n";
    }
    return kExitSuccess;
}

}  // namespace mirrowen_cli
