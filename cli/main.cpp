// SPDX-License-Identifier: MIT
// mirrowen: the colour-temperature conversion of the library, on the command
// line.
#include <iostream>

#include "commands.h"

int main(int argc, char** argv) {
    const mirrowen_cli::Arguments args(argv + 1, argv + argc);
    return mirrowen_cli::RunMirrowen(args, std::cout, std::cerr);
}
