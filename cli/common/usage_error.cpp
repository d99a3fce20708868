// SPDX-License-Identifier: MIT
#include "cli/common/usage_error.h"

#include "cli/common/exit_codes.h"

namespace mirrowen_cli {

int UsageError(std::ostream& err, const std::string& command, const std::string& message) {
    const std::string program = command.empty() ? "mirrowen" : "mirrowen " + command;
    err << program << ": " << message << "\n"
        << "Try '" << program << " --help' for more information.\n";
    return kExitUsage;
}

}  // namespace mirrowen_cli
