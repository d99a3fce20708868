// SPDX-License-Identifier: MIT
// Where the .reg files that stand in for the two hives are, outside
// Windows, following the XDG base directory rules:
//
//   per user      $XDG_CONFIG_HOME/mirrowen/user.reg ($HOME/.config when
//                 XDG_CONFIG_HOME is unset, empty or relative)
//   machine-wide  mirrowen/system.reg in the first directory of
//                 $XDG_CONFIG_DIRS (/etc/xdg when unset or empty) that holds
//                 one; relative and empty entries are passed over
#ifndef MIRROWEN_SETTINGS_HIVE_FILES_H
#define MIRROWEN_SETTINGS_HIVE_FILES_H

#include <cstddef>
#include <string>
#include <vector>

namespace mirrowen {

// A hive file larger than this is not a settings file: readers refuse it as
// not following the format, so that no file can make a read slow or costly.
constexpr std::size_t kMaxHiveFileBytes = 1 << 20;

// The per-user file, or "" when neither XDG_CONFIG_HOME nor HOME is an
// absolute path.
std::string UserHiveFile();

// The places of the machine-wide file, in the order they are searched.
std::vector<std::string> SystemHiveFiles();

// Whether an errno from opening a hive file means that there is no file at
// that place (so that the search goes on), rather than one that cannot be
// read.
bool NoHiveFileThere(int error);

// The machine-wide file as a reader finds it: the first of SystemHiveFiles
// that is there (as NoHiveFileThere tells from stat), or the first place
// when none is, or "" when there is no place at all.
std::string SystemHiveFile();

}  // namespace mirrowen

#endif
