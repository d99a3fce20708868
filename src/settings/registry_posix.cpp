// SPDX-License-Identifier: MIT
// The registry layer where there is no Windows registry: each hive is a
// registry export file (.reg) in the XDG configuration directories (see
// hive_files.h), read at most once for each snapshot (each call of the
// settings reader) and never written.
#include "settings/registry.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/hive_files.h"
#include "settings/reg_file.h"

namespace mirrowen {

// One hive file as a snapshot read it: the result of finding, reading and
// parsing it (kErrorSuccess, or the error that every key of the hive then
// fails to open with), and its sections.
struct HiveReading {
    bool read = false;
    std::int32_t status = kErrorSuccess;
    RegFileKeys keys;
};

struct HiveReadings {
    HiveReading user;
    HiveReading machine;
};

RegistrySnapshot::RegistrySnapshot() noexcept = default;
RegistrySnapshot::~RegistrySnapshot() = default;

// The open key: every section of the snapshot's file that names it, in file
// order.
struct RegistryKey {
    std::vector<const RegFileKey*> sections;
};

namespace {

// Reads the whole file that stands in for `hive`, where OpenUserHiveFile or
// OpenSystemHiveFile finds it: kErrorFileNotFound when there is none,
// kErrorAccessDenied when it cannot be opened or read or is no regular
// file, kErrorBadDb when it is above the size limit.
std::int32_t ReadHiveFile(Hive hive, std::vector<std::uint8_t>* bytes) {
    const HiveFile file = hive == Hive::kCurrentUser ? OpenUserHiveFile() : OpenSystemHiveFile();
    if (file.fd() < 0) {
        return NoHiveFileThere(file.error()) ? kErrorFileNotFound : kErrorAccessDenied;
    }
    int error = 0;
    switch (file.Read(bytes, &error)) {
        case HiveRead::kRead: return kErrorSuccess;
        case HiveRead::kTooLarge: return kErrorBadDb;
        case HiveRead::kNotRegularFile:
        case HiveRead::kFailed: break;
    }
    return kErrorAccessDenied;
}

// A key exists when a section names it or one of its subkeys.
bool KeyExists(const RegFileKeys& keys, std::u16string_view path) {
    for (const RegFileKey& section : keys) {
        const std::u16string_view name = section.path;
        if (name.size() >= path.size() && SameRegistryName(name.substr(0, path.size()), path) &&
            (name.size() == path.size() || name[path.size()] == u'\\')) {
            return true;
        }
    }
    return false;
}

// The snapshot's reading of `hive`, made now if it has none yet. May throw
// std::bad_alloc, and then keeps no reading.
const HiveReading& ReadingOf(RegistrySnapshot& snapshot, Hive hive) {
    if (snapshot.readings == nullptr) {
        snapshot.readings = std::make_unique<HiveReadings>();
    }
    HiveReading& reading =
        hive == Hive::kCurrentUser ? snapshot.readings->user : snapshot.readings->machine;
    if (!reading.read) {
        std::vector<std::uint8_t> bytes;
        std::int32_t status = ReadHiveFile(hive, &bytes);
        RegFileKeys keys;
        if (status == kErrorSuccess &&
            !ParseRegFile(bytes.data(), bytes.size(), HiveName(hive), &keys)) {
            status = kErrorBadDb;
            keys.clear();
        }
        reading.status = status;
        reading.keys = std::move(keys);
        reading.read = true;
    }
    return reading;
}

}  // namespace

std::int32_t OpenRegistryKey(RegistrySnapshot& snapshot, Hive hive, const char16_t* path,
                             RegistryKey** key) noexcept {
    try {
        const HiveReading& reading = ReadingOf(snapshot, hive);
        if (reading.status != kErrorSuccess) {
            return reading.status;
        }
        const std::u16string_view wanted = path;
        if (!KeyExists(reading.keys, wanted)) {
            return kErrorFileNotFound;
        }
        auto opened = std::make_unique<RegistryKey>();
        for (const RegFileKey& section : reading.keys) {
            if (SameRegistryName(section.path, wanted)) {
                opened->sections.push_back(&section);
            }
        }
        *key = opened.release();
        return kErrorSuccess;
    } catch (...) {
        // Only allocations throw here.
        return kErrorNotEnoughMemory;
    }
}

std::int32_t QueryRegistryValue(RegistryKey* key, const char16_t* name, std::uint8_t* data,
                                std::uint32_t* size) noexcept {
    const std::u16string_view wanted = name != nullptr ? name : u"";
    // The last definition in the file wins, as when the file is imported.
    for (auto section = key->sections.rbegin(); section != key->sections.rend(); ++section) {
        const std::vector<RegFileValue>& values = (*section)->values;
        for (auto value = values.rbegin(); value != values.rend(); ++value) {
            if (!SameRegistryName(value->name, wanted)) {
                continue;
            }
            const std::size_t length = value->data.size();
            if (length > *size) {
                *size = static_cast<std::uint32_t>(length);
                return kErrorMoreData;
            }
            if (length > 0) {
                std::memcpy(data, value->data.data(), length);
            }
            *size = static_cast<std::uint32_t>(length);
            return kErrorSuccess;
        }
    }
    return kErrorFileNotFound;
}

void CloseRegistryKey(RegistryKey* key) noexcept { delete key; }

}  // namespace mirrowen
