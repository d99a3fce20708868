// SPDX-License-Identifier: MIT
// mirrowen convert: image files converted as a printing host would.
#ifndef MIRROWEN_CLI_CONVERT_CONVERT_COMMAND_H
#define MIRROWEN_CLI_CONVERT_CONVERT_COMMAND_H

#include "cli/common/arguments.h"
#include "cli/common/console.h"

namespace mirrowen_cli {

// The arguments after "convert"; returns the exit code.
int RunConvert(const Arguments& args, const Console& console);

}  // namespace mirrowen_cli

#endif
