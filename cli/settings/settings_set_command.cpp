// SPDX-License-Identifier: MIT
// mirrowen settings set: writes the colour-follow values that the library
// reads, and nothing else.
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/common/exit_codes.h"
#include "cli/common/help_text.h"
#include "cli/common/printable.h"
#include "cli/common/usage_error.h"
#include "cli/settings/settings_commands.h"
#include "cli/settings/settings_file.h"
#include "cli/settings/settings_store.h"
#include "settings/settings_keys.h"

namespace mirrowen_cli {

namespace {

// Turns the options of "settings set" into a list of registry-style values and has them written.
// ParseSetOptions only collects and checks, so a wrong option anywhere on the line ends the
// command before any file or key is touched. The list then goes either to WriteSettings, which
// spreads it over the user's and the machine's place, or with --file to WriteSettingsFile, which
// puts both hives into one file. The lines telling what was set come back in `done` and are
// printed only after success.
const char kUsageStart[] =
    "Usage: mirrowen settings set [--off | --manual N | --auto] [OPTIONS]\n"
    "\n"
    "Writes the colour-follow settings that printing hosts read with\n"
    "GetTemperFollowValue: the user's mode and manual setting, and the\n"
    "machine-wide sensor setting and factors, which a sensor component publishes.\n"
    "\n"
    "One of --off, --manual and --auto sets the user's mode.\n"
    "\n"
    "  --off              colour follow off: images are printed unchanged\n"
    "  --manual N         manual mode at the colour-temperature setting N (not 0)\n"
    "  --auto             automatic mode: the sensor setting and the factors\n"
    "  --sensor N         the sensor's colour-temperature setting (machine-wide)\n"
    "  --factors R,G,B    the sensor's red, green and blue factors from 0 to 1\n"
    "                     (machine-wide)\n"
    "  --file PATH        write all the values into the .reg file PATH instead\n"
    "  -q, --quiet        no report of what was written\n"
    "\n";
const char kUsageEnd[] =
    "\n"
    "Exit codes: 0 written, 1 not written (the message says why), 2 wrong usage.\n";

// Put together at run time, because the text about the places comes from a function that differs
// between Windows and other systems.
std::string Usage() {
    return std::string(kUsageStart) + SettingsPlacesText() + "\n" + kSettingNote + kUsageEnd;
}

// The shortest decimal text that gives back the same double, which the
// library's factor reader takes exactly.
std::string FactorText(double factor) {
    char text[32];
    // to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no
    // terminating zero, which is why the length comes from `result.ptr`. The longest shortest form
    // of a double has 24 characters and fits the buffer; 0.9 gives "0.9" and 1.0 gives "1".
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, factor);
    return std::string(text, result.ptr);
}

// What the command line asked for. It may be partly filled when ParseSetOptions reports an error,
// so it is to be used only after an empty answer.
struct SetOptions {
    int modes = 0;  // how many of --off, --manual, --auto
    std::vector<SettingsValue> values;
    bool toFile = false;
    std::string file;
    bool quiet = false;
};

using mirrowen::Hive;

SettingsValue Number(Hive hive, const char16_t* name, std::int32_t number) {
    return SettingsValue{hive, name, false, number, {}};
}

// The hive is fixed because the only text values are the factors, and those are machine-wide.
SettingsValue Text(const char16_t* name, const std::string& text) {
    return SettingsValue{Hive::kLocalMachine, name, true, 0, text};
}

// The options after "settings set"; "" when they are right, else what is
// wrong, for a usage error.
std::string ParseSetOptions(const Arguments& args, SetOptions* options) {
    using mirrowen::kModeValue;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        bool missing = false;
        // TakeOption gets the address of the index so that it can move past a value given as an
        // argument of its own. `value` and `missing` are made anew for each argument, so nothing
        // carries over from the option before.
        const std::string& arg = args[i];
        if (arg == "--off" || arg == "--auto") {
            // Counted rather than refused at once; the check after the loop turns down a second
            // mode option, even the same one given twice.
            ++options->modes;
            options->values.push_back(Number(Hive::kCurrentUser, kModeValue,
                                             arg == "--off" ? mirrowen::kModeOff
                                                            : mirrowen::kModeAutomatic));
        } else if (TakeOption(args, &i, "--manual", &value, &missing)) {
            std::int32_t cct = 0;
            // `missing` is tested first, so an absent value is never parsed.
            if (missing || !ParseInt32(value, &cct)) {
                return "--manual takes a whole number in the 32-bit range";
            }
            if (cct == 0) {
                return "--manual 0 would mean no manual setting, which turns colour follow off; "
                       "use --off for that";
            }
            ++options->modes;
            options->values.push_back(
                Number(Hive::kCurrentUser, kModeValue, mirrowen::kModeManual));
            // The manual mode needs its setting beside it, so one option yields two values:
            // --manual 6500 stores the mode and the number 6500.
            options->values.push_back(
                Number(Hive::kCurrentUser, mirrowen::kManualCctValue, cct));
        } else if (TakeOption(args, &i, "--sensor", &value, &missing)) {
            std::int32_t cct = 0;
            if (missing || !ParseInt32(value, &cct)) {
                return "--sensor takes a whole number in the 32-bit range";
            }
            // Unlike --manual, this takes 0, which the settings report shows as no temperature
            // correction.
            options->values.push_back(
                Number(Hive::kLocalMachine, mirrowen::kSensorCctValue, cct));
        } else if (TakeOption(args, &i, "--factors", &value, &missing)) {
            RgbTriple factors;
            if (missing || !ParseFactors(value, &factors)) {
                return "--factors takes three numbers from 0 to 1, as 1,0.9,0.8";
            }
            // The three factors are queued together, so a single option cannot leave one colour at
            // its former value.
            options->values.push_back(Text(mirrowen::kRedFactorValue, FactorText(factors.red)));
            options->values.push_back(
                Text(mirrowen::kGreenFactorValue, FactorText(factors.green)));
            options->values.push_back(Text(mirrowen::kBlueFactorValue, FactorText(factors.blue)));
        } else if (TakeOption(args, &i, "--file", &value, &missing)) {
            if (missing || value.empty()) {
                return "--file needs a file name";
            }
            // Only the place changes, not what is written; given twice, the last path counts.
            options->toFile = true;
            options->file = value;
        } else if (arg == "-q" || arg == "--quiet") {
            options->quiet = true;
        } else {
            return "unexpected argument " + Quoted(arg);
        }
    }
    if (options->modes > 1) {
        return "--off, --manual and --auto exclude each other";
    }
    // Reached with --file or --quiet alone as well, since neither of them adds a value.
    if (options->values.empty()) {
        return "nothing to set: give --off, --manual N or --auto, --sensor N or --factors R,G,B";
    }
    return {};
}

}  // namespace

int RunSettingsSet(const Arguments& args, std::ostream& out, std::ostream& err) {
    // Asked before parsing, so help is given even beside options that would be refused.
    if (WantsHelp(args)) {
        out << Usage();
        return kExitSuccess;
    }
    SetOptions options;
    const std::string wrong = ParseSetOptions(args, &options);
    if (!wrong.empty()) {
        return UsageError(err, "settings set", wrong);
    }
    std::vector<std::string> done;
    std::string error;
    const bool written = options.toFile
                             ? WriteSettingsFile(options.file, options.values, &done, &error)
                             : WriteSettings(options.values, &done, &error);
    if (!written) {
        err << "mirrowen settings set: " << error << "\n";
        return kExitFailure;
    }
    // The report goes to the error stream, so standard output carries nothing but the help text.
    if (!options.quiet) {
        for (const std::string& line : done) {
            err << line << "\n";
        }
    }
    return kExitSuccess;
}

}  // namespace mirrowen_cli
