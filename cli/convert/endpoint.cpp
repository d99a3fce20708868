// SPDX-License-Identifier: MIT
#include "cli/convert/endpoint.h"

#include "cli/platform/file_system.h"

namespace mirrowen_cli {

std::string FileEndpoint::Name(bool destination) const {
    if (!standard()) {
        return path_;
    }
    return destination ? "standard output" : "standard input";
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
