// SPDX-License-Identifier: MIT
#include "settings/hive_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace mirrowen {

namespace {

// A variable's value if it is an absolute path; relative ones are ignored,
// as the XDG base directory rules ask.
std::string AbsolutePathFrom(const char* value) {
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string UserHiveFile() {
    std::string home = AbsolutePathFrom(std::getenv("XDG_CONFIG_HOME"));
    if (home.empty()) {
        home = AbsolutePathFrom(std::getenv("HOME"));
        if (home.empty()) {
            return {};
        }
        home += "/.config";
    }
    return home + "/mirrowen/user.reg";
}

std::vector<std::string> SystemHiveFiles() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string_view list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
    std::vector<std::string> files;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string_view dir = list.substr(start, end - start);
        start = end + 1;
        if (!dir.empty() && dir.front() == '/') {
            files.push_back(std::string(dir) + "/mirrowen/system.reg");
        }
    }
    return files;
}

bool NoHiveFileThere(int error) { return error == ENOENT || error == ENOTDIR; }

std::string SystemHiveFile() {
    const std::vector<std::string> files = SystemHiveFiles();
    for (const std::string& file : files) {
        struct stat info {};
        if (stat(file.c_str(), &info) == 0 || !NoHiveFileThere(errno)) {
            return file;
        }
    }
    return files.empty() ? std::string() : files.front();
}

}  // namespace mirrowen
