// SPDX-License-Identifier: MIT
// mirrowen: the colour-temperature conversion of the library, on the command
// line.
#include <iostream>

#include "cli/command/mirrowen_command.h"
#include "cli/platform/file_system.h"

int main(int argc, char** argv) {
    // The command's streams are C++ streams alone: no need to keep them in
    // step with C's, which makes reading standard input much faster.
    std::ios::sync_with_stdio(false);
    const mirrowen_cli::Arguments args(argv + 1, argv + argc);
    const mirrowen_cli::Console console{std::cin, std::cout, std::cerr,
                                        mirrowen_cli::StandardErrorIsTerminal()};
    const int code = mirrowen_cli::RunMirrowen(args, console);
    std::cout.flush();
    return code;
}
