// SPDX-License-Identifier: MIT
// mirrowen gains: the model temperature and the three gains of each setting.
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/common/exit_codes.h"
#include "cli/common/help_text.h"
#include "cli/common/output_format.h"
#include "cli/common/printable.h"
#include "cli/common/usage_error.h"
#include "cli/model/model_commands.h"
#include "color/blackbody_gains.h"

namespace mirrowen_cli {

namespace {

// Prints a table of colour-temperature settings with their model temperature and gains.
// ParseGainsOptions turns the arguments into one inclusive range, a single setting being a range
// of one, or returns a message for a usage error. RunGains then walks the range and computes each
// row from the setting alone. Rows are written as they are computed, so a setting without gains
// ends the command in failure after the header and the earlier rows have gone out.
const char kUsage[] =
    "Usage: mirrowen gains [--cct N | --from A --to B --step S] [--csv]\n"
    "\n"
    "Prints, for each colour-temperature setting, the model temperature in kelvin\n"
    "and the red, green and blue white-balance gains that the converter applies.\n"
    "\n"
    "  --cct N     one setting\n"
    "  --from A    first setting of a range (default 0)\n"
    "  --to B      last setting of a range (default 12000)\n"
    "  --step S    distance between settings, above 0 (default 1000)\n"
    "  --csv       comma-separated values with a header line, numbers in full\n"
    "\n"
    "The setting 0 applies no temperature correction: gains 1, 1, 1 and no model\n"
    "temperature. The figures are the colour model's own, the ones the converters\n"
    "of the library apply.\n"
    "\n";

// kUsage ends in a blank line, so the shared note follows as a paragraph of its own.
std::string Usage() { return std::string(kUsage) + kSettingNote; }

// The defaults give thirteen rows, 0 to 12000. `single` and `range` only record which options were
// seen, so that a mix can be refused.
struct GainsOptions {
    std::int32_t from = 0;
    std::int32_t to = 12000;
    std::int32_t step = 1000;
    bool single = false;
    bool range = false;
    bool csv = false;
};

// Reads the options; "" when they are right, else what is wrong, for a
// usage error.
std::string ParseGainsOptions(const Arguments& args, GainsOptions* options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        bool missing = false;
        std::int32_t* target = nullptr;
        std::string name;
        if (args[i] == "--csv") {
            options->csv = true;
            continue;
        }
        for (const char* option : {"--cct", "--from", "--to", "--step"}) {
            if (TakeOption(args, &i, option, &value, &missing)) {
                name = option;
                break;
            }
        }
        // `name` stays empty when none of the four options matched, which is what marks the
        // argument as unexpected.
        if (name.empty()) {
            return "unexpected argument " + Quoted(args[i]);
        }
        if (missing) {
            return name + " needs a value";
        }
        if (name == "--cct") {
            options->single = true;
            // The single setting is stored in `from`; `to` and `step` follow after the loop, once
            // a mix with range options is ruled out.
            target = &options->from;
        } else {
            options->range = true;
            target = name == "--from" ? &options->from
                     : name == "--to" ? &options->to
                                      : &options->step;
        }
        if (!ParseInt32(value, target)) {
            return name + " takes a whole number in the 32-bit range, not " + Quoted(value);
        }
    }
    // Tests the flags, not the values, so `--cct 5000 --from 0` is refused although 0 is the
    // default. It has to precede the next block, which overwrites `to` and `step`.
    if (options->single && options->range) {
        return "--cct and a range (--from, --to, --step) exclude each other";
    }
    if (options->single) {
        options->to = options->from;
        options->step = 1;
    }
    // A step of 0 would hold the loop in RunGains on one setting for good, and a negative one
    // would move away from `to`.
    if (options->step <= 0) {
        return "--step must be above 0";
    }
    // Equal ends are fine and give one row. `--from 13000` alone fails here, because `to` is still
    // 12000.
    if (options->from > options->to) {
        return "--from must not be above --to";
    }
    return {};
}

}  // namespace

int RunGains(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << Usage();
        return kExitSuccess;
    }
    GainsOptions options;
    const std::string wrong = ParseGainsOptions(args, &options);
    if (!wrong.empty()) {
        return UsageError(err, "gains", wrong);
    }
    const bool csv = options.csv;
    if (csv) {
        out << "setting,temperature,red,green,blue\n";
    } else {
        out << "  setting  temperature (K)       red     green      blue\n";
    }
    // 64-bit steps, so a range ending near the top of the 32-bit range stops.
    for (std::int64_t s = options.from; s <= options.to; s += options.step) {
        // The cast loses nothing, as s lies between two 32-bit ends. `to` is a bound and gets a
        // row only when a step lands on it: 0 to 2500 by 1000 prints 0, 1000 and 2000.
        const auto cct = static_cast<std::int32_t>(s);
        RgbTriple gains;
        if (mirrowen::SettingToGains(cct, &gains) != 0) {
            err << "mirrowen gains: the model has no gains for setting " << cct << "\n";
            return kExitFailure;
        }
        const std::string red = FormatNumber(gains.red, csv);
        const std::string green = FormatNumber(gains.green, csv);
        const std::string blue = FormatNumber(gains.blue, csv);
        const std::string temperature = FormatTemperature(cct, csv);
        if (csv) {
            out << cct << ',' << temperature << ',' << red << ',' << green << ',' << blue << '\n';
        } else {
            char line[96];
            // The widths match the header above: 9, 15, 8, 8 and 8 with two-space gaps make 56
            // characters. A longer value shifts the rest of its row instead of being cut, as long
            // as the row fits the buffer.
            std::snprintf(line, sizeof line, "%9d  %15s  %8s  %8s  %8s\n", cct, temperature.c_str(),
                          red.c_str(), green.c_str(), blue.c_str());
            out << line;
        }
    }
    return kExitSuccess;
}

}  // namespace mirrowen_cli
