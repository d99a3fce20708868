// SPDX-License-Identifier: MIT
// Whole files read through InputFile, and written through the one output
// mechanism, OutputFile.
#include <filesystem>

#include "cli/platform/file_system.h"
#include "cli/platform/output_file.h"

namespace mirrowen_cli {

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

bool ReplaceWholeFile(const std::string& path, const Bytes& bytes, std::string* error) {
    const std::string folder =
        std::filesystem::u8path(FileBehindLinks(path)).parent_path().u8string();
    if (!folder.empty() && !CreateFolders(folder, error)) {
        return false;
    }
    return WriteWholeFile(path, bytes, error);
}

}  // namespace mirrowen_cli
