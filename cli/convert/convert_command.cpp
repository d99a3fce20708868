// SPDX-License-Identifier: MIT
// mirrowen convert: converts images at the settings a printing host would
// read or at the ones given, a band of rows at a time, through the
// library's in-memory converter, BmpBufferConvert: bitmaps rewritten in
// their own form, PNG, JPEG and TIFF files through their libraries.
#include <cstdint>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "cli/common/exit_codes.h"
#include "cli/common/help_text.h"
#include "cli/common/output_format.h"
#include "cli/common/printable.h"
#include "cli/common/progress_bar.h"
#include "cli/common/result_text.h"
#include "cli/common/usage_error.h"
#include "cli/convert/convert_command.h"
#include "cli/convert/endpoint.h"
#include "cli/convert/file_conversion.h"
#include "cli/convert/image_conversion.h"
#include "cli/formats/codec_table.h"
#include "cli/formats/core/codec.h"
#include "cli/formats/core/reader_checks.h"
#include "cli/platform/file_system.h"
#include "mirrowen.h"

namespace mirrowen_cli {

namespace {

const char kUsageStart[] =
    "Usage: mirrowen convert [OPTIONS] IN OUT\n"
    "  or:  mirrowen convert [OPTIONS] IN... --output-dir DIR\n"
    "\n"
    "Converts image files as a printing host would.\n"
    "\n"
    "  --cct N            colour-temperature setting (0: no temperature correction);\n"
    "                     without it the colour-follow settings are read as a\n"
    "                     printing host reads them: when colour follow is off the\n"
    "                     files are copied unchanged, and when the settings cannot\n"
    "                     be read the defaults that come back (setting 5000,\n"
    "                     factors 1, 1, 1) are used\n"
    "  --factors R,G,B    red, green and blue factors from 0 to 1 (default 1,1,1,\n"
    "                     or the ones the settings give); a red factor of 0 means\n"
    "                     no factors\n"
    "  --output-dir DIR   convert every IN into DIR under its own file name (DIR is\n"
    "                     created when missing)\n"
    "  --max-pixels N     refuse images of more than N pixels (default 1073741824,\n"
    "                     2^30, about 32768 x 32768) before reading their pixels\n"
    "  -q, --quiet        no status messages; failures and warnings are still\n"
    "                     reported\n"
    "  -                  as IN standard input, as OUT standard output (in the\n"
    "                     input's format)\n"
    "  --                 ends the options: every later argument is a file\n"
    "\n";

const char kBitmapForms[] =
    "Every image is converted by the library's BmpBufferConvert, a band of rows at\n"
    "a time. Bitmaps of 1, 4, 8, 16, 24 and 32 bits (palettes, RLE, bit fields,\n"
    "top-down rows) are written back in their own form: their colours converted,\n"
    "every other byte kept as the library's BmpPathConvert keeps a 24-bit file's.\n";

const char kImageFormats[] =
    "Each output is written in the format of its name's extension (.bmp, .png,\n"
    ".jpg, .tif), or with no or another extension in the input's format.\n"
    "PNG, JPEG and TIFF images with 8 bits per channel have their red, green and\n"
    "blue converted exactly as a bitmap's pixels: an alpha channel is kept\n"
    "untouched, gray and palette images are written as RGB; 16-bit, CMYK and\n"
    "multi-page images are refused. The ICC profile, the resolution and the\n"
    "orientation are kept; JPEG is written at quality 95 without chroma\n"
    "subsampling.\n";

const char kBitmapsOnly[] =
    "This build converts bitmaps only (it was made without the libraries for\n"
    "PNG, JPEG and TIFF).\n";

const char kUsageEnd[] =
    "\n"
    "Status messages go to standard error, so that standard output carries only\n"
    "image data. With several files a progress bar is drawn when standard error\n"
    "is a terminal.\n"
    "\n"
    "Exit codes: 0 every file converted, 1 a file could not be converted, 2 wrong\n"
    "usage.\n";

std::string Usage() {
    const bool images = FindCodec(ImageFormat::kPng) != nullptr ||
                        FindCodec(ImageFormat::kJpeg) != nullptr ||
                        FindCodec(ImageFormat::kTiff) != nullptr;
    return std::string(kUsageStart) + kSettingNote + "\n" + kBitmapForms + "\n" +
           (images ? kImageFormats : kBitmapsOnly) + kUsageEnd;
}

struct ConvertOptions {
    std::vector<std::string> inputs;
    std::string output;  // with one input
    bool toFolder = false;
    std::string folder;  // --output-dir
    bool hasCct = false;
    std::int32_t cct = 0;
    bool hasFactors = false;
    RgbTriple factors = {1.0, 1.0, 1.0};
    std::uint64_t maxPixels = kDefaultMaxPixels;
    bool quiet = false;
};

// The most pixels --max-pixels takes: an image of the largest width and height.
constexpr std::uint64_t kMostPixels = std::uint64_t{kMaxImageDimension} * kMaxImageDimension;

// A whole number from 1 to kMostPixels.
bool ParsePixels(const std::string& text, std::uint64_t* value) {
    std::uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        if (number > kMostPixels) {
            return false;
        }
    }
    *value = number;
    return !text.empty() && number > 0;
}

bool ParseConvertOptions(const Arguments& args, ConvertOptions* options, std::ostream& err) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        bool missing = false;
        if (optionsEnded || !LooksLikeOption(args[i])) {
            files.push_back(args[i]);
        } else if (args[i] == "--") {
            optionsEnded = true;
        } else if (TakeOption(args, &i, "--cct", &value, &missing)) {
            if (missing || !ParseInt32(value, &options->cct)) {
                UsageError(err, "convert", "--cct takes a whole number in the 32-bit range");
                return false;
            }
            options->hasCct = true;
        } else if (TakeOption(args, &i, "--factors", &value, &missing)) {
            if (missing || !ParseFactors(value, &options->factors)) {
                UsageError(err, "convert",
                           "--factors takes three numbers from 0 to 1, as 1,0.9,0.8");
                return false;
            }
            options->hasFactors = true;
        } else if (TakeOption(args, &i, "--max-pixels", &value, &missing)) {
            if (missing || !ParsePixels(value, &options->maxPixels)) {
                UsageError(err, "convert",
                           "--max-pixels takes a whole number from 1 to " +
                               std::to_string(kMostPixels));
                return false;
            }
        } else if (TakeOption(args, &i, "--output-dir", &value, &missing)) {
            if (missing || value.empty()) {
                UsageError(err, "convert", "--output-dir needs a folder");
                return false;
            }
            options->toFolder = true;
            options->folder = value;
        } else if (args[i] == "-q" || args[i] == "--quiet") {
            options->quiet = true;
        } else {
            UsageError(err, "convert", "unknown option " + Quoted(args[i]));
            return false;
        }
    }
    if (options->toFolder) {
        if (files.empty()) {
            UsageError(err, "convert", "expected at least one input file for --output-dir");
            return false;
        }
        for (const std::string& file : files) {
            if (file == "-") {
                UsageError(err, "convert",
                           "standard input ('-') has no file name to write in "
                           "--output-dir; convert it on its own, to a file or to '-'");
                return false;
            }
        }
        options->inputs = files;
        return true;
    }
    if (files.size() != 2) {
        UsageError(err, "convert",
                   std::string("expected the input and the output file") +
                       (files.size() > 2 ? " (several inputs need --output-dir DIR)" : ""));
        return false;
    }
    options->inputs = {files[0]};
    options->output = files[1];
    return true;
}

// What every file of the run is converted with; `*notice` tells when the
// settings could not be read.
Conversion DecideConversion(const ConvertOptions& options, std::string* notice) {
    Conversion conversion;
    conversion.cct = options.cct;
    conversion.factors = options.factors;
    conversion.maxPixels = options.maxPixels;
    if (options.hasCct) {
        return conversion;
    }
    RgbTriple found = {0.0, 0.0, 0.0};
    const std::int32_t result = GetTemperFollowValue(&found, &conversion.cct);
    if (result == MIRROWEN_FOLLOW_OFF) {
        // Colour follow is off: a host prints the images as they are.
        conversion.converts = false;
        return conversion;
    }
    if (result != 0) {
        *notice = "settings not read (result " + std::to_string(result) + ": " +
                  SettingsResultText(result) + "); using the defaults";
    }
    if (!options.hasFactors) {
        conversion.factors = found;
    }
    return conversion;
}

// The output of `input` in the folder: its own file name there.
std::string OutputInFolder(const std::string& folder, const std::string& input) {
    const std::filesystem::path name = std::filesystem::u8path(input).filename();
    return name.empty() ? std::string() : (std::filesystem::u8path(folder) / name).u8string();
}

}  // namespace

int RunConvert(const Arguments& args, const Console& console) {
    std::ostream& err = console.err;
    if (WantsHelp(args)) {
        console.out << Usage();
        return kExitSuccess;
    }
    ConvertOptions options;
    if (!ParseConvertOptions(args, &options, err)) {
        return kExitUsage;
    }
    std::string notice;
    const Conversion conversion = DecideConversion(options, &notice);
    if (!notice.empty() && !options.quiet) {
        err << notice << "\n";
    }
    if (options.toFolder) {
        std::string error;
        if (!CreateFolders(options.folder, &error)) {
            err << "mirrowen convert: " << Printable(error) << "\n";
            return kExitFailure;
        }
    }
    const std::size_t total = options.inputs.size();
    const bool several = total > 1;
    ProgressBar progress(err, total, several && console.errIsTerminal && !options.quiet);
    const bool eachLine = !options.quiet && !(several && console.errIsTerminal);
    std::set<std::string> written;
    std::size_t converted = 0;
    for (std::size_t i = 0; i < total; ++i) {
        const std::string& input = options.inputs[i];
        progress.Show(i, input);
        const std::string output =
            options.toFolder ? OutputInFolder(options.folder, input) : options.output;
        std::string failure;
        const FileEndpoint in(input);
        const FileEndpoint out(output);
        if (output.empty()) {
            failure = "cannot convert " + in.Name(false) + ": it names a folder, not a file";
        } else if (!written.insert(output).second) {
            failure = "cannot convert " + in.Name(false) + " to " + out.Name(true) + ": " +
                      out.Name(true) + " is written from an earlier input already";
        } else {
            FileConversion file(conversion, in, out, console);
            try {
                const bool done = file.Run();
                for (const std::string& warning : file.warnings()) {
                    progress.Clear();
                    err << "mirrowen convert: WARNING: " << in.Name(false) << " to "
                        << out.Name(true) << ": " << warning << "\n";
                }
                if (done) {
                    ++converted;
                    if (eachLine) {
                        err << file.status() << "\n";
                    }
                    continue;
                }
                failure = file.failure();
            } catch (const std::bad_alloc&) {
                failure = "cannot convert " + in.Name(false) + " to " + out.Name(true) +
                          ": not enough memory";
            }
        }
        progress.Clear();
        err << "mirrowen convert: " << failure << "\n";
    }
    progress.Clear();
    if (several && !options.quiet) {
        err << "converted " << converted << " of " << total << " files into "
            << Quoted(options.folder) << "\n";
    }
    return converted == total ? kExitSuccess : kExitFailure;
}

}  // namespace mirrowen_cli
