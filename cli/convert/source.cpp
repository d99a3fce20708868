// SPDX-License-Identifier: MIT
#include "cli/convert/source.h"

#include <algorithm>

namespace mirrowen_cli {

bool Source::Open(std::string* error) {
    return endpoint_.standard() || file_.Open(endpoint_.path(), error);
}

bool Source::ReadTo(std::size_t size, std::string* error) {
    if (!endpoint_.standard()) {
        return file_.ReadTo(size, &bytes_, error);
    }
    char chunk[65536];
    while (bytes_.size() < size) {
        const std::size_t want = std::min(sizeof chunk, size - bytes_.size());
        const std::streamsize got =
            console_.in.read(chunk, static_cast<std::streamsize>(want)).gcount();
        if (got <= 0) {
            break;
        }
        bytes_.insert(bytes_.end(), chunk, chunk + got);
    }
    if (console_.in.bad()) {
        *error = "reading standard input failed";
        return false;
    }
    return true;
}

}  // namespace mirrowen_cli
