// SPDX-License-Identifier: MIT
#include "filter_arguments.h"

namespace mirrowen_filter {

bool ParseFilterCommandLine(int argc, const char* const* argv, FilterCommandLine* line) {
    if (argc != 6 && argc != 7) {
        return false;
    }
    line->copies = argv[4];
    line->options = argv[5];
    line->inputPath = argc == 7 ? argv[6] : "";
    return true;
}

}  // namespace mirrowen_filter
