// SPDX-License-Identifier: MIT
// The colour-follow settings in .reg files: a new version of a file planned
// in memory first, so that several files are all checked before any of
// them is replaced.
#ifndef MIRROWEN_CLI_SETTINGS_SETTINGS_FILE_H
#define MIRROWEN_CLI_SETTINGS_SETTINGS_FILE_H

#include <string>
#include <vector>

#include "cli/common/bytes.h"
#include "cli/settings/settings_store.h"
#include "settings/reg_file.h"

namespace mirrowen_cli {

// The name of a hive in a .reg file.
std::u16string RegFileHiveName(SettingsHive hive);

// "line 3: <what is wrong>".
std::string FaultText(const mirrowen::RegFileLayout& layout);

struct PlannedFile {
    std::string path;
    Bytes bytes;
    std::string done;  // what it sets, for the report
};

// The new bytes of the .reg file `path` with `values` set. False with a
// one-line `*error` when the file cannot be read or does not parse.
bool PlanSettingsFile(const std::string& path, const std::vector<SettingsValue>& values,
                      PlannedFile* plan, std::string* error);

// Replaces the file with its planned bytes.
bool CommitSettingsFile(const PlannedFile& plan, std::string* error);

}  // namespace mirrowen_cli

#endif
