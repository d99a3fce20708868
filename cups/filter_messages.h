// SPDX-License-Identifier: MIT
// The filter's messages to CUPS: one line each on standard error
// ("ERROR: ...", "WARNING: ...", "DEBUG: ..."), written with one write so
// that the lines of the job's other filters, which share the pipe, never
// land inside it.
#ifndef MIRROWEN_CUPS_FILTER_MESSAGES_H
#define MIRROWEN_CUPS_FILTER_MESSAGES_H

#include <functional>
#include <string>

namespace mirrowen_filter {

// Receives one message line, without its newline.
using MessageSink = std::function<void(const std::string& line)>;

// Writes `line` and a newline to standard error at once.
void WriteMessage(const std::string& line);

}  // namespace mirrowen_filter

#endif
