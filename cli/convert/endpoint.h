// SPDX-License-Identifier: MIT
// What `mirrowen convert` reads from and writes to: a file, or for "-"
// standard input or output; and the output being written.
#ifndef MIRROWEN_CLI_CONVERT_ENDPOINT_H
#define MIRROWEN_CLI_CONVERT_ENDPOINT_H

#include <memory>
#include <string>

#include "cli/common/byte_sink.h"
#include "cli/common/console.h"

namespace mirrowen_cli {

class FileEndpoint {
public:
    explicit FileEndpoint(std::string path) : path_(std::move(path)) {}

    // "-": standard input as a source, standard output as a destination.
    bool standard() const { return path_ == "-"; }
    const std::string& path() const { return path_; }
    // The name in messages: the path quoted (control characters escaped),
    // or "standard input" / "standard output".
    std::string Name(bool destination) const;

private:
    std::string path_;
};

// The output of one conversion while it is written: a file through an
// OutputFile (cli/platform/output_file.h), which replaces a regular file
// only when Commit finds the new one whole and writes other files (FIFOs,
// devices) directly; or standard output, written as it comes.
class Destination {
public:
    Destination(const FileEndpoint& endpoint, const Console& console);
    ~Destination();
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    // Prepares a file output; false with `*error` in the system's words
    // (a folder, a read-only file, a missing folder).
    bool Open(std::string* error);
    // Where the encoder writes.
    ByteSink& sink();
    // Makes the output whole; false with `*error` in the system's words.
    // Without it, a file output stays as it was.
    bool Commit(std::string* error);

private:
    class Output;
    std::unique_ptr<Output> output_;
};

}  // namespace mirrowen_cli

#endif
