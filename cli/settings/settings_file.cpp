// SPDX-License-Identifier: MIT
#include "cli/settings/settings_file.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "cli/common/printable.h"
#include "cli/platform/file_system.h"
#include "settings/hive_files.h"
#include "settings/reg_file_writer.h"

namespace mirrowen_cli {

// Changes a .reg settings file in two stages that share a PlannedFile. Planning takes the lock,
// reads the old bytes, merges the new values into them and writes the result to a replacement
// file; committing puts that replacement in place and frees the lock. A caller with several files
// can plan them all before committing the first, while WriteSettingsFile runs both stages for a
// single file.
std::string FaultText(const mirrowen::RegFileLayout& layout) {
    return "line " + std::to_string(layout.faultLine) + ": " +
           (layout.fault != nullptr ? layout.fault : "does not follow the .reg format");
}

bool PlanSettingsFile(const std::string& path, const std::vector<SettingsValue>& values,
                      PlannedFile* plan, std::string* error, bool* forbidden) {
    bool refused = false;
    // Points a null argument at a local flag, so that the steps below can set it without testing
    // the pointer.
    if (forbidden == nullptr) {
        forbidden = &refused;
    }
    *forbidden = false;
    const std::string name = Quoted(path);
    // The folder first, so that the lock file can be made in it.
    if (!CreateFolderOf(path, error)) {
        *forbidden = true;
        return false;
    }
    bool busy = false;
    std::string why;
    // More rights would not help against a busy lock, so only the other failures to take it count
    // as forbidden. The wait of 3000 ms appears in the message as 3 seconds.
    if (!plan->lock.Acquire(LockFileOf(path), kSettingsWriterWait, &why, &busy)) {
        *forbidden = !busy;
        *error = busy ? name + " is being written by another writer, which has held its lock "
                               "file for " +
                            std::to_string(kSettingsWriterWait.count() / 1000) +
                            " seconds; nothing was written (try again)"
                      : "cannot write " + name + ": " + why;
        return false;
    }

    std::error_code failure;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::u8path(path), failure);
    // A path where nothing exists passes, since the file may still be made. If the status cannot
    // be found out, the read below is left to report a failure.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *error = name + " is not a regular file";
        return false;
    }
    if (ReadOnlyFile(path)) {
        *error = name + " is read-only; it was left as it is (make it writable to change it)";
        return false;
    }
    Bytes old;
    bool missing = false;
    std::optional<Bytes> existing;
    // A missing file leaves `existing` without a value, which is not the same as an empty file.
    // Any other failure stops here, because replacing content that could not be read would lose
    // it.
    if (ReadWholeFile(path, &old, &why, &missing)) {
        existing = std::move(old);
    } else if (!missing) {
        *error = "cannot read " + name + ": " + why;
        return false;
    }
    std::vector<mirrowen::RegFileSetting> settings;
    for (const SettingsValue& value : values) {
        settings.push_back(mirrowen::RegFileSetting{
            std::u16string(mirrowen::HiveName(value.hive)), mirrowen::SettingsKeyOf(value.hive),
            value.name,
            value.isText ? mirrowen::TextData(value.text) : mirrowen::DwordData(value.number)});
    }
    Bytes bytes;
    mirrowen::RegFileLayout layout;
    if (!mirrowen::SetRegFileValues(existing, settings, &bytes, &layout)) {
        *error = name + " does not follow the .reg format at " + FaultText(layout) +
                 "; it was left as it is (correct or remove that line, then try again)";
        return false;
    }
    // Checked on the finished bytes, since added values can push a file past the limit. Exactly
    // the limit still passes.
    if (bytes.size() > mirrowen::kMaxHiveFileBytes) {
        *error = name + " would be larger than 1 MiB, more than a settings file may hold; "
                        "it was left as it is";
        return false;
    }
    if (!plan->replacement.Open(path, &why) ||
        !plan->replacement.Write(bytes.data(), bytes.size())) {
        *forbidden = true;
        *error = "cannot write " + name + ": " +
                 (plan->replacement.error().empty() ? why : plan->replacement.error()) +
                 "; it was left as it is";
        return false;
    }
    plan->path = path;
    plan->done = "set " + DescribeValues(values) + " in " + name;
    return true;
}

bool CommitSettingsFile(PlannedFile* plan, std::string* error) {
    std::string why;
    const bool written = plan->replacement.Commit(&why);
    // Released before the result is looked at, so that a failed replacement does not keep other
    // writers waiting.
    plan->lock.Release();
    if (!written) {
        *error = "cannot write " + Quoted(plan->path) + ": " + why + "; it was left as it is";
        return false;
    }
    return true;
}

bool WriteSettingsFile(const std::string& path, const std::vector<SettingsValue>& values,
                       std::vector<std::string>* done, std::string* error) {
    PlannedFile plan;
    if (!PlanSettingsFile(path, values, &plan, error) || !CommitSettingsFile(&plan, error)) {
        return false;
    }
    done->push_back(plan.done);
    return true;
}

}  // namespace mirrowen_cli
