// SPDX-License-Identifier: MIT
// The bar is one line, "[=====>      ]  3/10  name", kept shorter than 80
// columns so that it never wraps; a carriage return and the erase-line
// control sequence redraw it.
#include "cli/common/progress_bar.h"

namespace mirrowen_cli {

namespace {

constexpr std::size_t kBarWidth = 30;
constexpr std::size_t kLineWidth = 79;
constexpr char kEraseLine[] = "\r\x1b[K";

// At most `limit` bytes of UTF-8 text, cut before a character, with "..."
// in front when something was cut.
std::string Tail(const std::string& text, std::size_t limit) {
    if (text.size() <= limit || limit < 4) {
        return text.size() <= limit ? text : std::string();
    }
    std::size_t start = text.size() - (limit - 3);
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        ++start;
    }
    return "..." + text.substr(start);
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& terminal, std::size_t total, bool shown)
    : terminal_(terminal), total_(total), shown_(shown && total > 0) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Show(std::size_t done, const std::string& name) {
    if (!shown_) {
        return;
    }
    const std::size_t filled = done * kBarWidth / total_;
    std::string line = "[" + std::string(filled, '=');
    if (filled < kBarWidth) {
        line += '>' + std::string(kBarWidth - filled - 1, ' ');
    }
    line += "]  " + std::to_string(done) + "/" + std::to_string(total_) + "  ";
    line += Tail(name, line.size() < kLineWidth ? kLineWidth - line.size() : 0);
    terminal_ << kEraseLine << line << std::flush;
    drawn_ = true;
}

void ProgressBar::Clear() {
    if (drawn_) {
        terminal_ << kEraseLine << std::flush;
        drawn_ = false;
    }
}

}  // namespace mirrowen_cli
