// SPDX-License-Identifier: MIT
// mirrowen convert: converts images at the settings a printing host would
// read or at the ones given. Bitmaps go through the library's file
// converter, BmpPathConvert; PNG, JPEG and TIFF files through their
// libraries and the library's in-memory converter.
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
#include "cli/formats/codec.h"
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
    "  -q, --quiet        no status messages; failures are still reported\n"
    "  -                  as IN standard input, as OUT standard output (in the\n"
    "                     input's format)\n"
    "  --                 ends the options: every later argument is a file\n"
    "\n";

const char kImageFormats[] =
    "Each output is written in the format of its name's extension (.bmp, .png,\n"
    ".jpg, .tif), or with no or another extension in the input's format.\n"
    "24-bit bitmaps are converted by the library's BmpPathConvert from file to\n"
    "file, and otherwise (pipes, other formats) to the same bytes by its\n"
    "BmpBufferConvert. PNG, JPEG and TIFF images with 8 bits per channel are\n"
    "converted by BmpBufferConvert, their red, green and blue exactly as a\n"
    "bitmap's pixels: an alpha channel is kept untouched, gray and palette\n"
    "images are written as RGB; 16-bit, CMYK and multi-page images are refused.\n"
    "The ICC profile and the resolution are kept; JPEG is written at quality 95\n"
    "without chroma subsampling.\n";

const char kBitmapsOnly[] =
    "This build converts 24-bit bitmaps only, with the library's BmpPathConvert\n"
    "from file to file and its BmpBufferConvert for pipes (it was made without\n"
    "the libraries for PNG, JPEG and TIFF).\n";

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
    return std::string(kUsageStart) + kSettingNote + "\n" +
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
    bool quiet = false;
};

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
                UsageError(err, "convert", "--factors takes three numbers from 0 to 1, as 1,0.9,0.8");
                return false;
            }
            options->hasFactors = true;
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
            err << "mirrowen convert: " << error << "\n";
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
        if (output.empty()) {
            failure = "cannot convert " + input + ": it names a folder, not a file";
        } else if (!written.insert(output).second) {
            failure = "cannot convert " + input + " to " + output + ": " + output +
                      " is written from an earlier input already";
        } else {
            const FileEndpoint in(input);
            const FileEndpoint out(output);
            FileConversion file(conversion, in, out, console);
            try {
                if (file.Run()) {
                    ++converted;
                    if (eachLine) {
                        err << file.status() << "\n";
                    }
                    continue;
                }
                failure = file.failure();
            } catch (const std::bad_alloc&) {
                failure = "cannot convert " + input + " to " + output + ": not enough memory";
            }
        }
        progress.Clear();
        err << "mirrowen convert: " << failure << "\n";
    }
    progress.Clear();
    if (several && !options.quiet) {
        err << "converted " << converted << " of " << total << " files into " << options.folder
            << "\n";
    }
    return converted == total ? kExitSuccess : kExitFailure;
}

}  // namespace mirrowen_cli
