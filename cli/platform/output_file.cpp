// SPDX-License-Identifier: MIT
// What outputs share on every platform: the first failure kept, and an output
// never committed discarded.
#include "cli/platform/output_file.h"

namespace mirrowen_cli {

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Fail(const std::string& text) {
    if (!failed_) {
        failed_ = true;
        error_ = text;
    }
    return false;
}

}  // namespace mirrowen_cli
