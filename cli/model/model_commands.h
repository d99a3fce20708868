// SPDX-License-Identifier: MIT
// mirrowen gains and mirrowen chart: the colour model's figures, and its
// test chart.
#ifndef MIRROWEN_CLI_MODEL_MODEL_COMMANDS_H
#define MIRROWEN_CLI_MODEL_MODEL_COMMANDS_H

#include <ostream>

#include "cli/common/arguments.h"

namespace mirrowen_cli {

// The arguments after "gains" or "chart"; each returns the exit code.
int RunGains(const Arguments& args, std::ostream& out, std::ostream& err);
int RunChart(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace mirrowen_cli

#endif
