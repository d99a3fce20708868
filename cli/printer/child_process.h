// SPDX-License-Identifier: MIT
// Runs another program (lpadmin, lpstat) from an argument vector, never
// through a shell, and collects what it prints.
#ifndef MIRROWEN_CLI_PRINTER_CHILD_PROCESS_H
#define MIRROWEN_CLI_PRINTER_CHILD_PROCESS_H

#include <string>
#include <vector>

namespace mirrowen_cli {

struct ChildResult {
    bool started = false;  // false: the program could not be run at all
    int exitCode = -1;     // its exit status; -1 when a signal ended it
    std::string out;       // its standard output
    std::string err;       // its standard error, or why it could not be run
};

// Runs `argv[0]` (looked up in PATH) with `argv`, its standard input
// empty, and waits for it. With `cLocale` it runs with LC_ALL=C, for output
// that is parsed.
ChildResult RunProgram(const std::vector<std::string>& argv, bool cLocale = false);

}  // namespace mirrowen_cli

#endif
