// SPDX-License-Identifier: MIT
// Text from outside (file names, option values) made safe for a message
// line: no control character gets through to a terminal or a log, so one
// message stays one line.
#ifndef MIRROWEN_CLI_COMMON_PRINTABLE_H
#define MIRROWEN_CLI_COMMON_PRINTABLE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace mirrowen_cli {

// `text` with each control character (below 0x20, and 0x7F) written as a
// C escape: \n, \r, \t, or \xHH. Other bytes, UTF-8 and backslashes
// included, stay as they are, so that Windows paths read as written. With
// `limit`, at most that many bytes of `text` are shown, followed by "..."
// when some were left out.
std::string Printable(std::string_view text, std::size_t limit = std::string_view::npos);

// `name` between single quotes, as Printable writes it, with a quote in it
// written as \'. For file names in messages: 'in.bmp'.
std::string Quoted(std::string_view name);

}  // namespace mirrowen_cli

#endif
