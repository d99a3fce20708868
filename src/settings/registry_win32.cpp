// SPDX-License-Identifier: MIT
// The registry layer over the Windows registry functions.
#include "settings/registry.h"

#include <windows.h>

namespace mirrowen {

namespace {

// Key paths and value names are UTF-16 on both sides.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t is a UTF-16 unit on Windows");

HKEY HiveHandle(Hive hive) {
    return hive == Hive::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace

// The registry is read where it stands at each open: nothing to keep.
struct HiveReadings {};

RegistrySnapshot::RegistrySnapshot() noexcept = default;
RegistrySnapshot::~RegistrySnapshot() = default;

std::int32_t OpenRegistryKey(RegistrySnapshot&, Hive hive, const char16_t* path,
                             RegistryKey** key) noexcept {
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExW(HiveHandle(hive), Wide(path), 0, KEY_READ, &opened);
    if (status != ERROR_SUCCESS) {
        return static_cast<std::int32_t>(status);
    }
    *key = reinterpret_cast<RegistryKey*>(opened);
    return kErrorSuccess;
}

std::int32_t QueryRegistryValue(RegistryKey* key, const char16_t* name, std::uint8_t* data,
                                std::uint32_t* size) noexcept {
    DWORD type = 0;
    DWORD bytes = *size;
    const LONG status =
        RegQueryValueExW(reinterpret_cast<HKEY>(key), Wide(name), nullptr, &type, data, &bytes);
    *size = bytes;
    return static_cast<std::int32_t>(status);
}

void CloseRegistryKey(RegistryKey* key) noexcept { RegCloseKey(reinterpret_cast<HKEY>(key)); }

}  // namespace mirrowen
