// SPDX-License-Identifier: MIT
// An output that is replaced only when it is whole. Every regular file the
// command writes goes through it: the bytes go to a new file in the same
// folder, which Commit renames over the old one, so that a reader sees the
// old file or the new one and a failure (a full disk, a killed process)
// leaves the old file as it was and nothing beside it.
#ifndef MIRROWEN_CLI_PLATFORM_OUTPUT_FILE_H
#define MIRROWEN_CLI_PLATFORM_OUTPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/common/byte_sink.h"

namespace mirrowen_cli {

class OutputFile : public ByteSink {
public:
    OutputFile() = default;
    // Without a Commit that succeeded: the new file is removed and the old
    // output stays as it was.
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Prepares the output `path` (UTF-8), following symbolic links to the
    // file they name, which is the one replaced; a link stays a link.
    //  - A regular file, or no file yet: the new file is made in the folder
    //    of the one it replaces, with the old file's permissions (and, where
    //    the process may, its owner; on Windows its attributes), or for a
    //    new file those the process gives new files. Where the system
    //    allows it (O_TMPFILE on Linux) the new file has no name until
    //    Commit; elsewhere it is named after the output (".NAME.mirrowen-
    //    ..."), marked so that a new output of that name removes it once
    //    no living writer has it open.
    //  - Another kind of file (a FIFO, a device): opened and written
    //    directly, as it cannot be replaced.
    // Refused with `*error`: a folder, a read-only file (on POSIX one with
    // no write permission at all, or none for this process), a missing
    // folder, or a folder where no file can be made.
    bool Open(const std::string& path, std::string* error);

    bool Write(const std::uint8_t* data, std::size_t size) override;
    const std::string& error() const override { return error_; }

    // Makes the output whole: the new file is flushed to the disk and
    // renamed over the old one (a direct output is closed). False with
    // `*error` when a Write failed or this step fails; the old output then
    // stays as it was and the new file is removed.
    bool Commit(std::string* error);

    // Whether the output is written in place (it is not a regular file).
    bool direct() const { return direct_; }

private:
    // Fails with `text`, the first failure.
    bool Fail(const std::string& text);
    // Closes and removes the new file; the old output stays.
    void Discard();

    std::intptr_t file_ = -1;  // the descriptor, or the Windows handle
    bool direct_ = false;
    bool replacing_ = false;   // a file is there to be replaced
    bool failed_ = false;
    std::string target_;     // the file that Commit replaces
    std::string temporary_;  // the new file's name; "" while it has none
    std::string error_;
};

// Whether `path` names an existing file (through links) that this process
// may not write: on POSIX one with no write permission at all, or none for
// this process, or on a read-only file system; on Windows one with the
// read-only attribute. OutputFile::Open refuses such a file.
bool ReadOnlyFile(const std::string& path);

// The file that `path` names once every symbolic link is followed: `path`
// itself when it is no link. The file need not exist (a link may name a
// file yet to be made).
std::string FileBehindLinks(const std::string& path);

}  // namespace mirrowen_cli

#endif
