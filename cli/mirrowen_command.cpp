// SPDX-License-Identifier: MIT
// The top level: picks the subcommand.
#include <string>

#include "commands.h"
#include "exit_codes.h"

namespace mirrowen_cli {

namespace {

// Dispatches on the first argument: help and version are answered here, while a known subcommand
// gets the remaining arguments with both streams and decides the exit code itself. The usage text
// goes to the output stream when it was asked for and to the error stream when the call was wrong.
// The printer entry in this text and its branch below hang on the same macro, so a build lists
// that command exactly when it can run it.
const char kUsage[] =
    "Usage: mirrowen COMMAND [OPTIONS]\n"
    "\n"
    "Printed colours that follow a colour temperature.\n"
    "\n"
    "Commands:\n"
    "  settings   show the colour-follow settings, as a printing host reads them\n"
    "  convert    convert a 24-bit bitmap file\n"
    "  gains      show the model temperature and the gains of colour-temperature settings\n"
    "  chart      write a colour test chart as a 24-bit bitmap file\n"
#if defined(MIRROWEN_PRINTER_COMMAND)
    "  printer    make or change a CUPS queue whose raster goes through the filter\n"
#endif
    "\n"
    "mirrowen COMMAND --help describes a command. mirrowen --version prints the version.\n"
    "Exit codes: 0 success, 1 failure, 2 wrong usage.\n";

}  // namespace

int RunMirrowen(const Arguments& args, std::ostream& out, std::ostream& err) {
    // Must come first: args[0] and args.begin() + 1 below are undefined on an empty vector.
    if (args.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string& command = args[0];
    // `mirrowen gains --csv` hands RunGains just {"--csv"}; a command on its own gives an empty
    // list.
    const Arguments rest(args.begin() + 1, args.end());
    if (command == "-h" || command == "--help") {
        out << kUsage;
        return kExitSuccess;
    }
    if (command == "--version") {
        out << "mirrowen " MIRROWEN_VERSION "\n";
        return kExitSuccess;
    }
    if (command == "settings") {
        return RunSettings(rest, out, err);
    }
    if (command == "convert") {
        return RunConvert(rest, out, err);
    }
    if (command == "gains") {
        return RunGains(rest, out, err);
    }
    if (command == "chart") {
        return RunChart(rest, out, err);
    }
#if defined(MIRROWEN_PRINTER_COMMAND)
    if (command == "printer") {
        return RunPrinter(rest, out, err);
    }
#endif
    err << "mirrowen: unknown command '" << command << "'\n\n" << kUsage;
    return kExitUsage;
}

}  // namespace mirrowen_cli
