// SPDX-License-Identifier: MIT
// The colour-follow settings in .reg files. A change to a file is planned
// first: its writers' lock taken, the file read and checked, the new bytes
// made and written to the new file that will replace it. Only when every
// file of a change is planned is any of them replaced, so that a refusal of
// one leaves all as they were. The lock is held from the reading to the
// replacing, so that writers take turns and none loses another's values.
#ifndef MIRROWEN_CLI_SETTINGS_SETTINGS_FILE_H
#define MIRROWEN_CLI_SETTINGS_SETTINGS_FILE_H

#include <chrono>
#include <string>
#include <vector>

#include "cli/platform/file_lock.h"
#include "cli/platform/output_file.h"
#include "cli/settings/settings_value.h"
#include "settings/reg_file.h"

namespace mirrowen_cli {

// How long a writer waits for another writer of the same file.
constexpr std::chrono::milliseconds kSettingsWriterWait{3000};

// "line 3: <what is wrong>".
std::string FaultText(const mirrowen::RegFileLayout& layout);

// A settings file's change, planned and not yet made. Destroyed without
// CommitSettingsFile, it leaves the file as it was.
struct PlannedFile {
    std::string path;
    std::string done;  // what it sets, for the report
    FileLock lock;
    OutputFile replacement;
};

// Plans setting `values` in the .reg file `path` (made when missing, with
// its folder). False with a one-line `*error` when the file is held by
// another writer for longer than kSettingsWriterWait, cannot be read, does
// not parse, is read-only, or no new file can be made beside it;
// `*forbidden` (when given) then tells whether the system refused the
// process something (a folder, the lock file, the new file, a read-only
// file), which more rights may change.
bool PlanSettingsFile(const std::string& path, const std::vector<SettingsValue>& values,
                      PlannedFile* plan, std::string* error, bool* forbidden = nullptr);

// Replaces the file with its planned bytes and lets the other writers go on.
bool CommitSettingsFile(PlannedFile* plan, std::string* error);

// Writes the values of both hives into the one .reg file `path`, which the
// library does not read by itself (to be imported, or for a test). On
// success `*done` gets the line that tells what was set.
bool WriteSettingsFile(const std::string& path, const std::vector<SettingsValue>& values,
                       std::vector<std::string>* done, std::string* error);

}  // namespace mirrowen_cli

#endif
