// SPDX-License-Identifier: MIT
// The streams a command runs with: standard input for '-', standard output
// for reports and data, standard error for status and complaints.
#ifndef MIRROWEN_CLI_COMMON_CONSOLE_H
#define MIRROWEN_CLI_COMMON_CONSOLE_H

#include <istream>
#include <ostream>

namespace mirrowen_cli {

struct Console {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;  // progress may be drawn on `err`
};

}  // namespace mirrowen_cli

#endif
