// SPDX-License-Identifier: MIT
#include "filter_messages.h"

#include <unistd.h>

#include <cerrno>

namespace mirrowen_filter {

void WriteMessage(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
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
