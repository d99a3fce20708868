// SPDX-License-Identifier: MIT
// A progress bar over several files, redrawn in place on a terminal.
#ifndef MIRROWEN_CLI_COMMON_PROGRESS_BAR_H
#define MIRROWEN_CLI_COMMON_PROGRESS_BAR_H

#include <cstddef>
#include <ostream>
#include <string>

namespace mirrowen_cli {

// Draws nothing at all unless `shown`.
class ProgressBar {
public:
    ProgressBar(std::ostream& terminal, std::size_t total, bool shown);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Shows that `done` files are finished and `name` is next.
    void Show(std::size_t done, const std::string& name);
    // Removes the bar, so that a message can be written on its line; the
    // next Show draws it again.
    void Clear();

private:
    std::ostream& terminal_;
    std::size_t total_;
    bool shown_;
    bool drawn_ = false;
};

}  // namespace mirrowen_cli

#endif
