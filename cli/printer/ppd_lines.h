// SPDX-License-Identifier: MIT
// A PPD as lines (each with its own line ending kept), and its filter
// routes: *cupsFilter: "source cost program" and *cupsFilter2: "source
// destination cost program".
#ifndef MIRROWEN_CLI_PRINTER_PPD_LINES_H
#define MIRROWEN_CLI_PRINTER_PPD_LINES_H

#include <string>
#include <vector>

namespace mirrowen_cli {

struct PpdLine {
    std::string body;    // without its line ending
    std::string ending;  // "\n", "\r\n", "\r" or "" for a last line without one
};

std::vector<PpdLine> SplitPpdLines(const std::string& text);
std::string JoinPpdLines(const std::vector<PpdLine>& lines);

// The line ending the PPD uses: its first line's, "\n" when it has none.
std::string PpdLineEnding(const std::vector<PpdLine>& lines);

struct FilterRoute {
    std::string keyword;  // "*cupsFilter", "*cupsFilter2" or "*cupsPreFilter"
    std::string source;
    std::string destination;  // *cupsFilter2 alone; "" otherwise
    std::string cost;
    std::string program;
    std::string value;  // the text between the quotes
};

// Reads a *cupsFilter, *cupsFilter2 or *cupsPreFilter line. Returns false
// for any other line; for one of these that cannot be read, false with
// `*malformed` set.
bool ReadFilterRoute(const std::string& body, FilterRoute* route, bool* malformed);

}  // namespace mirrowen_cli

#endif
