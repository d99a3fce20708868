// SPDX-License-Identifier: MIT
// The registry as the settings reader sees it: open a key of a hive for
// reading, query one value into the caller's buffer, close the key. Results
// are Windows error numbers. On Windows this is the real registry; elsewhere
// it is a stand-in read from registry export files (.reg).
#ifndef MIRROWEN_SETTINGS_REGISTRY_H
#define MIRROWEN_SETTINGS_REGISTRY_H

#include <cstdint>
#include <memory>

#include "mirrowen.h"
#include "settings/settings_keys.h"

namespace mirrowen {

// The Windows error numbers that the readers and the stand-in use; those
// that reach callers are named in the public header.
constexpr std::int32_t kErrorSuccess = MIRROWEN_OK;                            // ERROR_SUCCESS
constexpr std::int32_t kErrorFileNotFound = MIRROWEN_ERROR_FILE_NOT_FOUND;    // no such key or value
constexpr std::int32_t kErrorAccessDenied = MIRROWEN_ERROR_ACCESS_DENIED;     // ERROR_ACCESS_DENIED
constexpr std::int32_t kErrorNotEnoughMemory = MIRROWEN_ERROR_NOT_ENOUGH_MEMORY;
constexpr std::int32_t kErrorMoreData = MIRROWEN_ERROR_MORE_DATA;  // value larger than offered
constexpr std::int32_t kErrorBadDb = MIRROWEN_ERROR_BADDB;         // the hive is corrupt

// What the backend has read of the hives for one reading of the settings.
struct HiveReadings;

// The hives as one reading of the settings sees them: the readers make one
// for each call and open every key of that call through it. The stand-in
// reads each hive's file at most once for a snapshot and answers every key
// from that reading, so that one call never mixes two versions of a file;
// the next snapshot reads afresh. The Windows registry keeps no such
// snapshot, and there it holds nothing.
class RegistrySnapshot {
public:
    // Both defined by the backend, which alone knows HiveReadings.
    RegistrySnapshot() noexcept;
    ~RegistrySnapshot();
    RegistrySnapshot(const RegistrySnapshot&) = delete;
    RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;

    // The backend's readings, made at the first open; null before.
    std::unique_ptr<HiveReadings> readings;
};

// An open key; only the backend knows what is behind it.
struct RegistryKey;

// Opens `path` (UTF-16, zero-terminated, backslash-separated) in `hive`, as
// `snapshot` sees it, with options 0 and KEY_READ access. Returns
// kErrorSuccess with `*key` set, or a Windows error number with `*key`
// untouched and nothing to close. The key is closed before the snapshot ends.
std::int32_t OpenRegistryKey(RegistrySnapshot& snapshot, Hive hive, const char16_t* path,
                             RegistryKey** key) noexcept;

// Copies the data of value `name` of `key` (null or empty: the key's default
// value) into `data`, which holds `*size` bytes. Returns kErrorSuccess with
// `*size` set to the number of bytes delivered; kErrorFileNotFound when the
// value does not exist; kErrorMoreData when the value is larger than `*size`
// (`*size` then tells its size); or another Windows error number. The value's type is not reported.
std::int32_t QueryRegistryValue(RegistryKey* key, const char16_t* name, std::uint8_t* data,
                                std::uint32_t* size) noexcept;

// Closes a key that OpenRegistryKey opened.
void CloseRegistryKey(RegistryKey* key) noexcept;

}  // namespace mirrowen

#endif
