// SPDX-License-Identifier: MIT
// mirrowen convert: converts a bitmap file with BmpPathConvert, at the
// settings a printing host would read or at the ones given.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "bitmap_refusal.h"
#include "commands.h"
#include "exit_codes.h"
#include "mirrowen.h"
#include "output_format.h"
#include "result_text.h"

namespace mirrowen_cli {

namespace {

// Runs one conversion from the command line: the arguments become a ConvertOptions, gaps are
// filled from the host's settings, and BmpPathConvert works on the two paths. The settings are
// read only without --cct, so a given --cct skips the colour-follow check and goes straight to the
// conversion. Refusals are written to `err` and results to `out`, and the exit code tells bad
// usage, a failed copy or conversion, and success apart.
const char kUsage[] =
    "Usage: mirrowen convert IN.bmp OUT.bmp [--cct N] [--factors R,G,B]\n"
    "\n"
    "Converts the 24-bit bitmap IN.bmp into OUT.bmp.\n"
    "\n"
    "  --cct N            colour-temperature setting (0: no temperature correction);\n"
    "                     without it the colour-follow settings are read as a\n"
    "                     printing host reads them: when colour follow is off the\n"
    "                     file is copied unchanged, and when the settings cannot be\n"
    "                     read the defaults that come back (setting 5000, factors\n"
    "                     1, 1, 1) are used\n"
    "  --factors R,G,B    red, green and blue factors from 0 to 1 (default 1,1,1,\n"
    "                     or the ones the settings give); a red factor of 0 means\n"
    "                     no factors\n";

// The two flags are needed because the defaults are also valid input: --cct 0 and --factors 1,1,1
// leave the same values as no option at all.
struct ConvertOptions {
    std::string source;
    std::string destination;
    bool hasCct = false;
    std::int32_t cct = 0;
    bool hasFactors = false;
    RgbTriple factors = {1.0, 1.0, 1.0};
};

// Options and file names may be mixed in any order, and a repeated option overwrites the earlier
// value. The first problem is reported and ends the parsing, so after false `options` may be half
// filled.
bool ParseConvertOptions(const Arguments& args, ConvertOptions* options, std::ostream& err) {
    std::size_t positional = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        bool missing = false;
        if (TakeOption(args, &i, "--cct", &value, &missing)) {
            if (missing || !ParseInt32(value, &options->cct)) {
                err << "mirrowen convert: --cct takes a whole number in the 32-bit range\n";
                return false;
            }
            options->hasCct = true;
        } else if (TakeOption(args, &i, "--factors", &value, &missing)) {
            if (missing || !ParseFactors(value, &options->factors)) {
                err << "mirrowen convert: --factors takes three numbers from 0 to 1, "
                       "as 1,0.9,0.8\n";
                return false;
            }
            options->hasFactors = true;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            // Only arguments of two or more characters get here: a lone "-" is taken as a file
            // name.
            err << "mirrowen convert: unknown option '" << args[i] << "'\n";
            return false;
        } else if (positional == 0) {
            options->source = args[i];
            ++positional;
        } else if (positional == 1) {
            options->destination = args[i];
            ++positional;
        } else {
            err << "mirrowen convert: unexpected argument '" << args[i] << "'\n";
            return false;
        }
    }
    // A third name was refused in the loop, so this catches none or one.
    if (positional != 2) {
        err << "mirrowen convert: expected the input and the output file\n";
        return false;
    }
    return true;
}

std::string TripleText(const RgbTriple& t) {
    return FormatNumber(t.red, false) + ", " + FormatNumber(t.green, false) + ", " +
           FormatNumber(t.blue, false);
}

}  // namespace

int RunConvert(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << kUsage;
        return kExitSuccess;
    }
    ConvertOptions options;
    if (!ParseConvertOptions(args, &options, err)) {
        err << "\n" << kUsage;
        return kExitUsage;
    }

    RgbTriple factors = options.factors;
    std::int32_t cct = options.cct;
    // The settings are read even when --factors is given, since the temperature setting still has
    // to come from them.
    if (!options.hasCct) {
        RgbTriple found = {0.0, 0.0, 0.0};
        const std::int32_t result = GetTemperFollowValue(&found, &cct);
        // This comes before the factors are looked at, so --factors does not prevent the plain
        // copy.
        if (result == 3) {
            // Colour follow is off: a host prints the image as it is.
            std::error_code error;
            std::filesystem::copy_file(options.source, options.destination,
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (error) {
                err << "mirrowen convert: colour follow is off, and " << options.source
                    << " could not be copied to " << options.destination << ": "
                    << error.message() << "\n";
                return kExitFailure;
            }
            out << "colour follow is off: copied " << options.source << " unchanged to "
                << options.destination << "\n";
            return kExitSuccess;
        }
        // Not fatal: the conversion goes on with the values the call left in `found` and `cct`.
        if (result != 0) {
            out << "settings not read (result " << result << ": " << SettingsResultText(result)
                << "); using the defaults\n";
        }
        // Factors from the command line win over the ones in the settings.
        if (!options.hasFactors) {
            factors = found;
        }
    }

    // BmpPathConvert takes the factors through a pointer that is not const, so a copy is kept for
    // the report.
    const RgbTriple given = factors;
    const std::int32_t result =
        BmpPathConvert(options.source.c_str(), options.destination.c_str(), &factors, cct);
    if (result != 0) {
        err << "mirrowen convert: cannot convert " << options.source << " to "
            << options.destination << ": " << PathFailureText(options.source, result)
            << " (result " << result << ")\n";
        return kExitFailure;
    }
    out << "converted " << options.source << " to " << options.destination << " at setting "
        << cct;
    // Setting 0 means no temperature correction, so there is no model temperature to show.
    if (cct != 0) {
        out << " (model temperature " << FormatTemperature(cct, false) << " K)";
    }
    out << ", factors " << TripleText(given);
    // A red factor of 0 switches all three off: 0,0.9,0.8 is printed as given, and the note says
    // that it had no effect.
    if (given.red == 0.0) {
        out << " (red 0: no factors)";
    }
    out << "\n";
    return kExitSuccess;
}

}  // namespace mirrowen_cli
