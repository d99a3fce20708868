// SPDX-License-Identifier: MIT
// The top level: picks the subcommand.
#include <sstream>
#include <string>

#include "cli/command/mirrowen_command.h"
#include "cli/common/exit_codes.h"
#include "cli/convert/convert_command.h"
#include "cli/model/model_commands.h"
#include "cli/settings/settings_commands.h"
#if defined(MIRROWEN_PRINTER_COMMAND)
#include "cli/printer/printer_command.h"
#endif

namespace mirrowen_cli {

namespace {

const char kUsage[] =
    "Usage: mirrowen COMMAND [OPTIONS]\n"
    "\n"
    "Printed colours that follow a colour temperature.\n"
    "\n"
    "Commands:\n"
    "  settings       show the colour-follow settings, as a printing host reads them\n"
    "  settings set   set colour follow off, to a manual setting or to automatic\n"
    "  convert        convert image files, or a pipe\n"
    "  gains          show the model temperature and the gains of colour-temperature settings\n"
    "  chart          write a colour test chart\n"
#if defined(MIRROWEN_PRINTER_COMMAND)
    "  printer        make or change a CUPS queue whose raster goes through the filter\n"
#endif
    "\n"
    "mirrowen COMMAND --help describes a command. mirrowen --version prints the version.\n"
    "Exit codes: 0 success, 1 failure, 2 wrong usage.\n";

// The subcommands, each run with the arguments after its name.
struct Subcommand {
    const char* name;
    int (*run)(const Arguments& args, const Console& console);
};

const Subcommand kSubcommands[] = {
    {"settings", [](const Arguments& a, const Console& c) { return RunSettings(a, c.out, c.err); }},
    {"convert", RunConvert},
    {"gains", [](const Arguments& a, const Console& c) { return RunGains(a, c.out, c.err); }},
    {"chart", [](const Arguments& a, const Console& c) { return RunChart(a, c.out, c.err); }},
#if defined(MIRROWEN_PRINTER_COMMAND)
    {"printer", [](const Arguments& a, const Console& c) { return RunPrinter(a, c.out, c.err); }},
#endif
};

}  // namespace

int RunMirrowen(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::istringstream nothing;
    return RunMirrowen(args, Console{nothing, out, err, false});
}

int RunMirrowen(const Arguments& args, const Console& console) {
    std::ostream& out = console.out;
    std::ostream& err = console.err;
    if (args.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string& command = args[0];
    const Arguments rest(args.begin() + 1, args.end());
    if (command == "-h" || command == "--help") {
        out << kUsage;
        return kExitSuccess;
    }
    if (command == "--version") {
        out << "mirrowen " MIRROWEN_VERSION "\n";
        return kExitSuccess;
    }
    for (const Subcommand& subcommand : kSubcommands) {
        if (command != subcommand.name) {
            continue;
        }
        // For help2man too, which asks each command for its version.
        if (WantsVersion(rest) && !WantsHelp(rest)) {
            out << "mirrowen " << command << " " MIRROWEN_VERSION "\n";
            return kExitSuccess;
        }
        return subcommand.run(rest, console);
    }
    err << "mirrowen: unknown command '" << command << "'\n\n" << kUsage;
    return kExitUsage;
}

}  // namespace mirrowen_cli
