// SPDX-License-Identifier: MIT
// Whole files written through the one output mechanism, OutputFile.
#include <filesystem>

#include "cli/platform/file_system.h"
#include "cli/platform/output_file.h"

namespace mirrowen_cli {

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
