// SPDX-License-Identifier: MIT
// What `mirrowen convert` reads from and writes to: a file, or for "-"
// standard input or output.
#ifndef MIRROWEN_CLI_CONVERT_ENDPOINT_H
#define MIRROWEN_CLI_CONVERT_ENDPOINT_H

#include <string>

#include "cli/common/bytes.h"
#include "cli/common/console.h"

namespace mirrowen_cli {

class FileEndpoint {
public:
    explicit FileEndpoint(std::string path) : path_(std::move(path)) {}

    // "-": standard input as a source, standard output as a destination.
    bool standard() const { return path_ == "-"; }
    const std::string& path() const { return path_; }
    // The name in messages: the path, or "standard input" / "standard output".
    std::string Name(bool destination) const;

    // Writes the whole destination: a file through an OutputFile
    // (cli/platform/output_file.h), which replaces a regular file only once
    // the new one is whole; standard output directly.
    bool Write(const Console& console, const Bytes& bytes, std::string* error) const;

private:
    std::string path_;
};

}  // namespace mirrowen_cli

#endif
