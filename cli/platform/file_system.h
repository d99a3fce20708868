// SPDX-License-Identifier: MIT
// The files the command reads and writes itself. Paths are UTF-8 on every
// platform; on Windows they are opened through the wide-character functions.
// Failures come back as one line in the system's words.
#ifndef MIRROWEN_CLI_PLATFORM_FILE_SYSTEM_H
#define MIRROWEN_CLI_PLATFORM_FILE_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/common/bytes.h"

namespace mirrowen_cli {

// A file open for reading, read from its start and closed with the object.
class InputFile {
public:
    InputFile() = default;
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path`; a folder is refused. On failure `*missing` (when given)
    // tells whether there is no such file. Like any open, it waits for a
    // writer when `path` is a FIFO.
    bool Open(const std::string& path, std::string* error, bool* missing = nullptr);
    // The size in bytes of a regular file; -1 for anything else (a pipe, a
    // device).
    std::int64_t regularBytes() const { return regularBytes_; }
    // Appends the file's next bytes to `bytes` until it holds `size` bytes
    // or the file ends.
    bool ReadTo(std::size_t size, Bytes* bytes, std::string* error);
    // Reads up to `size` of the file's next bytes into `data`: the number
    // read, 0 at the end, -1 with `*error` on a failure.
    std::int64_t Read(std::uint8_t* data, std::size_t size, std::string* error);
    // Moves a regular file's position to `offset`.
    bool Seek(std::uint64_t offset, std::string* error);
    void Close();

private:
    std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE on Windows; -1 for none
    std::int64_t regularBytes_ = -1;
};

// The whole file, or its first `limit` bytes. On failure `*missing` (when
// given) tells whether there is no such file.
bool ReadWholeFile(const std::string& path, Bytes* bytes, std::string* error,
                   bool* missing = nullptr, std::size_t limit = SIZE_MAX);

// Writes `bytes` as the whole output `path` through an OutputFile: a
// regular file is replaced only when the new one is whole, so that on
// failure the old one stays as it was (output_file.h).
bool WriteWholeFile(const std::string& path, const Bytes& bytes, std::string* error);

// Creates the folder of the file that `path` names (once symbolic links are
// followed) when it is missing.
bool CreateFolderOf(const std::string& path, std::string* error);

// Whether both paths name one existing file, whatever the spelling, through
// symbolic and hard links.
bool SameFile(const std::string& a, const std::string& b);

// Whether the process's standard input is the existing file `path` names,
// by the identity SameFile compares, as after `< path`.
bool StandardInputIs(const std::string& path);

// Creates a folder and its parents as needed.
bool CreateFolders(const std::string& path, std::string* error);

// A new empty file in the system's folder for temporary files, removed
// again with the object.
class TemporaryFile {
public:
    TemporaryFile();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // False when no file could be made; `error` then tells why.
    bool made() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::string error_;
};

// Whether the standard error stream is a terminal (a console on Windows).
bool StandardErrorIsTerminal();

}  // namespace mirrowen_cli

#endif
