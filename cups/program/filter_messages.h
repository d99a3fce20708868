// SPDX-License-Identifier: MIT
// The filter's messages to CUPS: one line each on standard error
// ("ERROR: ...", "WARNING: ...", "INFO: ...", "DEBUG: ...", "PAGE: ..."),
// written with one write so that the lines of the job's other filters,
// which share the pipe, never land inside it. Text from outside (option
// values, file names, what libcups or a file says) goes into a message only
// through Shown, so a message is always one line of bounded length and
// never carries a line of its own (a STATE: or PPD: line) to CUPS.
#ifndef MIRROWEN_CUPS_PROGRAM_FILTER_MESSAGES_H
#define MIRROWEN_CUPS_PROGRAM_FILTER_MESSAGES_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace mirrowen_filter {

// Receives one message line, without its newline.
using MessageSink = std::function<void(const std::string& line)>;

// The most bytes of an outside text that a message shows.
constexpr std::size_t kShownBytes = 100;

// `text` for a message: control characters escaped, at most kShownBytes
// of it, "..." after a cut (cli/common/printable.h).
std::string Shown(std::string_view text);

// Writes `line` and a newline to standard error at once. A control
// character that reached `line` all the same is escaped, so that it stays
// one line.
void WriteMessage(const std::string& line);

}  // namespace mirrowen_filter

#endif
