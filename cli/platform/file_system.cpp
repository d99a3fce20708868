// SPDX-License-Identifier: MIT
// What every platform shares: reading to a size over InputFile's own reads;
// whole files read through InputFile, and written through the one output
// mechanism, OutputFile.
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "cli/platform/file_system.h"
#include "cli/platform/output_file.h"

namespace mirrowen_cli {

// Reads and writes whole files on top of InputFile and OutputFile. ReadTo appends to what `bytes`
// already holds and counts that towards `size`, so ReadWholeFile clears it first. Reaching the
// limit is a success, just like the end of the file. WriteWholeFile takes its result from Commit.
bool InputFile::ReadTo(std::size_t size, Bytes* bytes, std::string* error) {
    // Only saves reallocations: the loop below goes by what Read returns, not by this size.
    if (regularBytes_ > 0) {
        bytes->reserve(std::min(static_cast<std::size_t>(regularBytes_), size));
    }
    std::uint8_t chunk[65536];
    while (bytes->size() < size) {
        // The request shrinks to what is still wanted: for 100000 bytes, a full first chunk of
        // 65536 leaves 34464.
        const std::int64_t got = Read(chunk, std::min(sizeof chunk, size - bytes->size()), error);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, Bytes* bytes, std::string* error, bool* missing,
                   std::size_t limit) {
    InputFile file;
    bytes->clear();
    return file.Open(path, error, missing) && file.ReadTo(limit, bytes, error);
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes, std::string* error) {
    OutputFile file;
    if (!file.Open(path, error)) {
        return false;
    }
    file.Write(bytes.data(), bytes.size());
    return file.Commit(error);
}

bool CreateFolderOf(const std::string& path, std::string* error) {
    // The parent is empty for a bare file name, and then there is no folder to make.
    const std::string folder =
        std::filesystem::u8path(FileBehindLinks(path)).parent_path().u8string();
    return folder.empty() || CreateFolders(folder, error);
}

}  // namespace mirrowen_cli
