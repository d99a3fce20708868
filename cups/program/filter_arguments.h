// SPDX-License-Identifier: MIT
// What CUPS hands a filter on its command line: job-id user title copies
// options [file].
#ifndef MIRROWEN_CUPS_PROGRAM_FILTER_ARGUMENTS_H
#define MIRROWEN_CUPS_PROGRAM_FILTER_ARGUMENTS_H

#include <string>

namespace mirrowen_filter {

struct FilterCommandLine {
    std::string copies;     // argv[4], as given
    std::string options;    // argv[5]
    std::string inputPath;  // argv[6], empty: standard input
};

// Reads argv as CUPS passes it: 6 or 7 arguments. Returns false for any
// other count.
bool ParseFilterCommandLine(int argc, const char* const* argv, FilterCommandLine* line);

}  // namespace mirrowen_filter

#endif
