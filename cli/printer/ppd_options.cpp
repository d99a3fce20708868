// SPDX-License-Identifier: MIT
#include "cli/printer/ppd_options.h"

#include <cstring>

#include "cli/common/output_format.h"
#include "job_options.h"

namespace mirrowen_cli {

namespace {

using namespace mirrowen;

// The PPD choice for a mode as the command line spells it.
const char* FollowChoice(const std::string& follow) {
    if (follow == kFollowManual) {
        return kFollowPpdManual;
    }
    // Any mode other than manual and off becomes the automatic choice.
    return follow == kFollowOff ? kFollowPpdOff : kFollowPpdAuto;
}

// The lines that open a PickOne option, up to its default.
void OpenOption(const std::string& option, const std::string& label, const std::string& choice,
                std::vector<std::string>* lines) {
    // The option is left open: the caller adds its choices and the CloseUI line.
    lines->push_back("*OpenUI *" + option + "/" + label + ": PickOne");
    lines->push_back("*OrderDependency: 10 AnySetup *" + option);
    lines->push_back("*Default" + option + ": " + choice);
}

}  // namespace

// A named setting is written as its bare number. For any other number N, negative ones included,
// the result is Custom.N, the form in which a PPD default carries a custom value.
std::string SettingChoice(std::int32_t cct) {
    for (const std::int32_t named : kNamedSettings) {
        if (named == cct) {
            return std::to_string(cct);
        }
    }
    return std::string(kCustomChoice) + "." + std::to_string(cct);
}

// Builds each option as a group, from OpenOption through its choices to CloseUI. The setting's
// custom lines follow after its group is closed.
std::vector<std::string> OptionLines(const QueueDefaults& defaults) {
    std::vector<std::string> lines;
    const std::string follow = kFollowPpdOption;
    OpenOption(follow, "Colour follow", FollowChoice(defaults.follow), &lines);
    lines.push_back("*" + follow + " " + kFollowPpdAuto + "/Automatic: \"\"");
    lines.push_back("*" + follow + " " + kFollowPpdManual + "/Manual: \"\"");
    lines.push_back("*" + follow + " " + kFollowPpdOff + "/Off: \"\"");
    lines.push_back("*CloseUI: *" + follow);

    const std::string setting = kSettingPpdOption;
    // Without a setting of the queue's own, `cct` is ignored and the default is a named setting.
    OpenOption(setting, "Colour-temperature setting",
               SettingChoice(defaults.hasCct ? defaults.cct : kDefaultNamedSetting), &lines);
    for (const std::int32_t named : kNamedSettings) {
        // The choice is the same bare number that SettingChoice returns, so a named default
        // matches one of these lines; the temperature is only part of the label.
        lines.push_back("*" + setting + " " + std::to_string(named) + "/" + std::to_string(named) +
                        " (" + FormatTemperature(named, false) + " K): \"\"");
    }
    lines.push_back("*CloseUI: *" + setting);
    lines.push_back("*" + std::string(kCustomChoice) + setting + " True/Custom setting: \"\"");
    // The range is that of a 32-bit integer, so whatever `cct` can hold is allowed as a custom
    // value.
    lines.push_back("*Param" + std::string(kCustomChoice) + setting +
                    " Value/Setting: 1 int -2147483648 2147483647");
    return lines;
}

}  // namespace mirrowen_cli
