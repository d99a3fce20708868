// SPDX-License-Identifier: MIT
#include "filter_messages.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cli/common/printable.h"

namespace mirrowen_filter {

// Cleans outside text for messages and sends finished lines straight to the standard error
// descriptor with no stdio buffer between.
std::string Shown(std::string_view text) { return mirrowen_cli::Printable(text, kShownBytes); }

void WriteMessage(const std::string& line) {
    const bool oneLine = std::none_of(line.begin(), line.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    const std::string text = (oneLine ? line : mirrowen_cli::Printable(line)) + "\n";
    std::size_t done = 0;
    // A short write goes on after the bytes already taken, and an interrupted one is tried again;
    // another error drops the rest silently.
    while (done < text.size()) {
        const ssize_t put = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;
        }
        done += static_cast<std::size_t>(put);
    }
}

}  // namespace mirrowen_filter
