// SPDX-License-Identifier: MIT
// mirrowen chart: writes the colour test chart.
#include "commands.h"
#include "exit_codes.h"
#include "test_chart.h"

namespace mirrowen_cli {

namespace {

// Answers a help request first, then requires exactly one output path and writes the chart, built
// in memory, to it as a bitmap. Wrong usage and a failed write both go to the error stream but
// return different exit codes.
const char kUsage[] =
    "Usage: mirrowen chart OUT.bmp\n"
    "\n"
    "Writes a 384 x 256 colour test chart as a 24-bit bitmap file: a grey scale,\n"
    "primaries and secondaries, light and dark hues, a hue ramp and a grey ramp.\n";

}  // namespace

int RunChart(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << kUsage;
        return kExitSuccess;
    }
    // A leading dash is refused so that a mistyped option does not become a file name; such a file
    // can still be given as ./-x.bmp.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        err << "mirrowen chart: expected one output file\n\n" << kUsage;
        return kExitUsage;
    }
    std::string error;
    if (!WriteBitmapFile(args[0], MakeTestChart(), &error)) {
        err << "mirrowen chart: cannot write " << args[0] << ": " << error << "\n";
        return kExitFailure;
    }
    out << "wrote the test chart to " << args[0] << "\n";
    return kExitSuccess;
}

}  // namespace mirrowen_cli
