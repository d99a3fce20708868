// SPDX-License-Identifier: MIT
#include "cli/convert/endpoint.h"

namespace mirrowen_cli {

std::string FileEndpoint::Name(bool destination) const {
    if (!standard()) {
        return path_;
    }
    return destination ? "standard output" : "standard input";
}

bool FileEndpoint::Read(const Console& console, Bytes* bytes, std::string* error,
                        std::size_t limit) const {
    if (!standard()) {
        return ReadWholeFile(path_, bytes, error, nullptr, limit);
    }
    bytes->clear();
    char chunk[65536];
    while (bytes->size() < limit && console.in.read(chunk, sizeof chunk).gcount() > 0) {
        bytes->insert(bytes->end(), chunk, chunk + console.in.gcount());
    }
    if (console.in.bad()) {
        *error = "reading standard input failed";
        return false;
    }
    if (bytes->size() > limit) {
        bytes->resize(limit);
    }
    return true;
}

bool FileEndpoint::Write(const Console& console, const Bytes& bytes, std::string* error) const {
    if (!standard()) {
        // Through an OutputFile: an existing file is replaced only once the
        // new one is whole.
        return WriteWholeFile(path_, bytes, error);
    }
    console.out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
    console.out.flush();
    if (!console.out) {
        *error = "writing standard output failed";
        return false;
    }
    return true;
}

}  // namespace mirrowen_cli
