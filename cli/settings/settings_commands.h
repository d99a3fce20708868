// SPDX-License-Identifier: MIT
// mirrowen settings and mirrowen settings set.
#ifndef MIRROWEN_CLI_SETTINGS_SETTINGS_COMMANDS_H
#define MIRROWEN_CLI_SETTINGS_SETTINGS_COMMANDS_H

#include <ostream>

#include "cli/common/arguments.h"

namespace mirrowen_cli {

// The arguments after "settings" (which may start with "set"); returns the
// exit code.
int RunSettings(const Arguments& args, std::ostream& out, std::ostream& err);
// The arguments after "settings set".
int RunSettingsSet(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace mirrowen_cli

#endif
