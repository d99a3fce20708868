// SPDX-License-Identifier: MIT
// The top level: picks the subcommand.
#include <sstream>
#include <string>

#include "cli/command/mirrowen_command.h"
#include "cli/common/exit_codes.h"
#include "cli/common/printable.h"
#include "cli/common/usage_error.h"
#include "cli/convert/convert_command.h"
#include "cli/model/model_commands.h"
#include "cli/sensor/sensor_command.h"
#include "cli/settings/settings_commands.h"
#if defined(MIRROWEN_PRINTER_COMMAND)
#include "cli/printer/printer_command.h"
#endif

namespace mirrowen_cli {

namespace {

const char kUsage[] =
    "Usage: mirrowen COMMAND [OPTIONS]\n"
    "  or:  mirrowen help [COMMAND]\n"
    "  or:  mirrowen --version\n"
    "\n"
    "Printed colours that follow a colour temperature.\n"
    "\n"
    "Commands:\n"
    "  settings       show the colour-follow settings, as a printing host reads them\n"
    "  settings set   set colour follow off, to a manual setting or to automatic\n"
    "  convert        convert image files, or a pipe\n"
    "  gains          show the model temperature and the gains of colour-temperature settings\n"
    "  chart          write a colour test chart\n"
    "  sensor         publish the ambient light's colour temperature for automatic mode\n"
#if defined(MIRROWEN_PRINTER_COMMAND)
    "  printer        make or change a CUPS queue whose raster goes through the filter\n"
#endif
    "\n"
    "'mirrowen help COMMAND' or 'mirrowen COMMAND --help' describes a command.\n"
    "Exit codes: 0 success, 1 failure, 2 wrong usage.\n";

// The subcommands, each run with the arguments after its name, and the
// commands nested in it ("settings set"), up to three.
struct Subcommand {
    const char* name;
    const char* nested[3];
    int (*run)(const Arguments& args, const Console& console);

    bool Nests(const std::string& word) const {
        for (const char* inner : nested) {
            if (inner != nullptr && word == inner) {
                return true;
            }
        }
        return false;
    }
};

const Subcommand kSubcommands[] = {
    {"settings",
     {"set", nullptr, nullptr},
     [](const Arguments& a, const Console& c) { return RunSettings(a, c.out, c.err); }},
    {"convert", {nullptr, nullptr, nullptr}, RunConvert},
    {"gains",
     {nullptr, nullptr, nullptr},
     [](const Arguments& a, const Console& c) { return RunGains(a, c.out, c.err); }},
    {"chart",
     {nullptr, nullptr, nullptr},
     [](const Arguments& a, const Console& c) { return RunChart(a, c.out, c.err); }},
    {"sensor", {"publish", "run", "relay"}, RunSensor},
#if defined(MIRROWEN_PRINTER_COMMAND)
    {"printer",
     {"add", "set", nullptr},
     [](const Arguments& a, const Console& c) { return RunPrinter(a, c.out, c.err); }},
#endif
};

const Subcommand* FindSubcommand(const std::string& name) {
    for (const Subcommand& subcommand : kSubcommands) {
        if (name == subcommand.name) {
            return &subcommand;
        }
    }
    return nullptr;
}

int UnknownCommand(std::ostream& err, const std::string& command) {
    return UsageError(err, "",
                      (LooksLikeOption(command) ? "unknown option " : "unknown command ") +
                          Quoted(command));
}

// `mirrowen help [COMMAND [NESTED]]`: what `mirrowen [COMMAND [NESTED]] --help`
// prints.
int RunHelp(const Arguments& args, const Console& console) {
    if (args.empty() || args[0] == "-h" || args[0] == "--help") {
        console.out << kUsage;
        return kExitSuccess;
    }
    const Subcommand* subcommand = FindSubcommand(args[0]);
    if (subcommand == nullptr) {
        return UnknownCommand(console.err, args[0]);
    }
    Arguments help;
    if (args.size() > 1) {
        if (args.size() > 2 || !subcommand->Nests(args[1])) {
            return UsageError(console.err, "",
                              "no command " + Quoted(args[0] + " " + args[1]) +
                                  (args.size() > 2 ? " ..." : ""));
        }
        help.push_back(args[1]);
    }
    help.push_back("--help");
    return subcommand->run(help, console);
}

// `mirrowen COMMAND [NESTED] --version`, which help2man asks of each
// command too; any other argument with it is a usage error.
int RunVersion(const Subcommand& subcommand, const Arguments& args, const Console& console) {
    std::string words = subcommand.name;
    std::size_t at = 0;
    if (!args.empty() && subcommand.Nests(args[0])) {
        words += " " + args[0];
        at = 1;
    }
    if (args.size() != at + 1 || args[at] != "--version") {
        return UsageError(console.err, words, "--version takes no other arguments");
    }
    console.out << "mirrowen " << words << " " MIRROWEN_VERSION "\n";
    return kExitSuccess;
}

}  // namespace

int RunMirrowen(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::istringstream nothing;
    return RunMirrowen(args, Console{nothing, out, err, false});
}

int RunMirrowen(const Arguments& args, const Console& console) {
    std::ostream& out = console.out;
    std::ostream& err = console.err;
    if (args.empty()) {
        return UsageError(err, "", "a command is missing");
    }
    const std::string& command = args[0];
    const Arguments rest(args.begin() + 1, args.end());
    if (command == "-h" || command == "--help") {
        out << kUsage;
        return kExitSuccess;
    }
    if (command == "--version") {
        if (!rest.empty()) {
            return UsageError(err, "", "--version takes no other arguments");
        }
        out << "mirrowen " MIRROWEN_VERSION "\n";
        return kExitSuccess;
    }
    if (command == "help") {
        return RunHelp(rest, console);
    }
    const Subcommand* subcommand = FindSubcommand(command);
    if (subcommand == nullptr) {
        return UnknownCommand(err, command);
    }
    if (WantsVersion(rest) && !WantsHelp(rest)) {
        return RunVersion(*subcommand, rest, console);
    }
    return subcommand->run(rest, console);
}

}  // namespace mirrowen_cli
