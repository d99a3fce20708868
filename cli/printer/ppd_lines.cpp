// SPDX-License-Identifier: MIT
#include "cli/printer/ppd_lines.h"

#include <sstream>

namespace mirrowen_cli {

// Splits a PPD into lines, joins them again, and takes filter lines apart. Each line keeps its own
// ending, so joining unchanged lines gives back the same bytes, even with mixed endings.
// ReadFilterRoute works on a line's body alone and writes `*route` only on success.
std::vector<PpdLine> SplitPpdLines(const std::string& text) {
    std::vector<PpdLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        PpdLine line;
        if (end == std::string::npos) {
            line.body = text.substr(start);
            start = text.size();
        } else {
            line.body = text.substr(start, end - start);
            // A CR LF pair is one ending: in "a\r\nb" the CR is at 1, the ending is two characters
            // long and the next line starts at 3. A CR alone ends a line too.
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            line.ending = text.substr(end, crlf ? 2 : 1);
            start = end + line.ending.size();
        }
        lines.push_back(line);
    }
    return lines;
}

std::string JoinPpdLines(const std::vector<PpdLine>& lines) {
    std::string text;
    for (const PpdLine& line : lines) {
        text += line.body + line.ending;
    }
    return text;
}

std::string PpdLineEnding(const std::vector<PpdLine>& lines) {
    return lines.empty() || lines.front().ending.empty() ? "\n" : lines.front().ending;
}

bool ReadFilterRoute(const std::string& body, FilterRoute* route, bool* malformed) {
    *malformed = false;
    const std::size_t colon = body.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    // The keyword has to start the line and reach right up to the colon; with a blank before the
    // colon it is treated as any other line.
    const std::string keyword = body.substr(0, colon);
    if (keyword != "*cupsFilter" && keyword != "*cupsFilter2" && keyword != "*cupsPreFilter") {
        return false;
    }
    *malformed = true;
    // From here on the line is known to be a filter line, so each early return leaves `*malformed`
    // set.
    const std::size_t open = body.find_first_not_of(" \t", colon + 1);
    if (open == std::string::npos || body[open] != '"') {
        return false;
    }
    const std::size_t close = body.find('"', open + 1);
    if (close == std::string::npos ||
        body.find_first_not_of(" \t", close + 1) != std::string::npos) {
        return false;
    }
    FilterRoute result;
    result.keyword = keyword;
    result.value = body.substr(open + 1, close - open - 1);
    // "image/urf image/urf 100 -" gives source, destination, cost 100 and program "-". The cost
    // stays text and is not checked to be a number.
    std::istringstream fields(result.value);
    if (!(fields >> result.source) ||
        (keyword == "*cupsFilter2" && !(fields >> result.destination)) ||
        !(fields >> result.cost)) {
        return false;
    }
    // The program is the whole rest of the value, inner and trailing blanks included, and so ends
    // right before the closing quote.
    std::getline(fields >> std::ws, result.program);
    if (result.program.empty()) {
        return false;
    }
    *malformed = false;
    *route = result;
    return true;
}

}  // namespace mirrowen_cli
