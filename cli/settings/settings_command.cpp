// SPDX-License-Identifier: MIT
// mirrowen settings: the colour-follow settings as a printing host reads
// them, and what a conversion would do with them.
#include <cstdint>
#include <string>

#include "cli/common/exit_codes.h"
#include "cli/common/output_format.h"
#include "cli/common/printable.h"
#include "cli/common/result_text.h"
#include "cli/common/usage_error.h"
#include "cli/settings/settings_commands.h"
#include "cli/settings/settings_store.h"
#include "color/blackbody_gains.h"
#include "mirrowen.h"

namespace mirrowen_cli {

namespace {

#if defined(_WIN32)
#define MIRROWEN_SETTINGS_SOURCES "the user's and the machine's registry key"
#else
#define MIRROWEN_SETTINGS_SOURCES "the user's and the machine's .reg file"
#endif

const char kUsage[] =
    "Usage: mirrowen settings [--csv]\n"
    "  or:  mirrowen settings set [--off | --manual N | --auto] [OPTIONS]\n"
    "\n"
    "Reads the colour-follow settings with GetTemperFollowValue, as a printing host\n"
    "does, and prints where they are read from (" MIRROWEN_SETTINGS_SOURCES "), the\n"
    "result code and its meaning, the mode, the colour-temperature setting, the\n"
    "factors, the model temperature, the gains of the setting and the channel\n"
    "factors (gain x factor) a conversion applies, and in automatic mode which\n"
    "device 'mirrowen sensor' published the setting from, and when. When the\n"
    "settings cannot be read, a host converts with the defaults that come back\n"
    "(setting 5000, factors 1, 1, 1); when colour follow is off it converts\n"
    "nothing.\n"
    "'mirrowen settings set' writes them ('mirrowen help settings set').\n"
    "\n"
    "  --csv   one header line and one line of comma-separated values, without\n"
    "          the places\n"
    "\n"
    "Exits 0 whenever the settings could be reported, \"not configured\" included.\n";

// The mode, as far as the result and the factors tell it: manual mode
// always delivers the factors 0, 0, 0, automatic mode the factors it found.
std::string ModeText(std::int32_t result, const RgbTriple& factors) {
    if (result == MIRROWEN_FOLLOW_OFF) {
        return "off";
    }
    if (result != 0) {
        return "not configured";
    }
    if (factors.red == 0.0 && factors.green == 0.0 && factors.blue == 0.0) {
        return "manual (or automatic without factors)";
    }
    return "automatic";
}

}  // namespace

int RunSettings(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && args[0] == "set") {
        return RunSettingsSet(Arguments(args.begin() + 1, args.end()), out, err);
    }
    if (WantsHelp(args)) {
        out << kUsage;
        return kExitSuccess;
    }
    bool csv = false;
    for (const std::string& arg : args) {
        if (arg != "--csv") {
            return UsageError(err, "settings", "unexpected argument " + Quoted(arg));
        }
        csv = true;
    }

    RgbTriple factors = {0.0, 0.0, 0.0};
    std::int32_t cct = 0;
    const std::int32_t result = GetTemperFollowValue(&factors, &cct);
    const bool converts = result != MIRROWEN_FOLLOW_OFF;

    // What a conversion applies: the zero-red rule, then gain x factor.
    RgbTriple gains = {1.0, 1.0, 1.0};
    if (converts && mirrowen::SettingToGains(cct, &gains) != 0) {
        err << "mirrowen settings: the model has no gains for setting " << cct << "\n";
        return kExitFailure;
    }
    const RgbTriple used = factors.red == 0.0 ? RgbTriple{1.0, 1.0, 1.0} : factors;
    const RgbTriple channel = {gains.red * used.red, gains.green * used.green,
                               gains.blue * used.blue};

    auto triple = [csv](const RgbTriple& t) {
        const char* separator = csv ? "," : ", ";
        return FormatNumber(t.red, csv) + separator + FormatNumber(t.green, csv) + separator +
               FormatNumber(t.blue, csv);
    };
    const std::string mode = ModeText(result, factors);
    if (csv) {
        out << "result,meaning,mode,setting,red_factor,green_factor,blue_factor,temperature,"
               "red_gain,green_gain,blue_gain,red_channel,green_channel,blue_channel\n";
        out << result << ",\"" << SettingsResultText(result) << "\"," << mode << ',' << cct << ','
            << triple(factors) << ',';
        if (converts) {
            out << FormatTemperature(cct, true) << ',' << triple(gains) << ',' << triple(channel);
        } else {
            out << ",,,,,,";
        }
        out << '\n';
        return kExitSuccess;
    }
    for (const SettingsSource& source : DescribeSettingsSources()) {
        const std::string label = source.what + ":";
        out << label << std::string(label.size() < 17 ? 17 - label.size() : 1, ' ') << source.where
            << (source.state.empty() ? "" : " (" + source.state + ")") << "\n";
    }
    out << "result:          " << result << " (" << SettingsResultText(result) << ")\n";
    out << "mode:            " << mode << "\n";
    out << "setting:         " << cct << (result == 0 ? "" : " (the default)") << "\n";
    // In automatic mode, where the sensor setting came from, when
    // `mirrowen sensor` published it.
    const SensorPublication publication = ReadSensorPublication();
    if (result == 0 && publication.found && publication.sensorCct == cct) {
        out << "published:       by " << publication.source
            << (publication.time.empty() ? "" : " at " + publication.time) << "\n";
    }
    out << "factors:         " << triple(factors)
        << (factors.red == 0.0 ? " (red 0: no factors, 1, 1, 1 are used)" : "") << "\n";
    if (!converts) {
        out << "conversion:      none; images are left unchanged\n";
        return kExitSuccess;
    }
    const std::string temperature = FormatTemperature(cct, false);
    out << "temperature:     " << temperature << (cct == 0 ? " (no temperature correction)" : " K")
        << "\n";
    out << "gains:           " << triple(gains) << "\n";
    out << "channel factors: " << triple(channel) << "\n";
    return kExitSuccess;
}

}  // namespace mirrowen_cli
