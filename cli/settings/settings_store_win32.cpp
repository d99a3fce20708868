// SPDX-License-Identifier: MIT
// The settings on Windows: the registry values that the library reads, in
// the registry view of the command's own word size, which is the view that
// the library of that word size reads.
#include <windows.h>

#include "cli/platform/wide_text_win32.h"
#include "cli/settings/settings_file.h"
#include "cli/settings/settings_store.h"

namespace mirrowen_cli {

namespace {

HKEY Root(SettingsHive hive) {
    return hive == SettingsHive::kUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Sets one value in an open key.
LONG SetValue(HKEY key, const SettingsValue& value) {
    if (value.isText) {
        const std::wstring text(value.text.begin(), value.text.end());
        return RegSetValueExW(key, Wide(value.name), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    const DWORD number = static_cast<DWORD>(value.number);
    return RegSetValueExW(key, Wide(value.name), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&number), sizeof number);
}

// Creates the hive's key when missing and sets the values in it.
bool WriteHive(SettingsHive hive, const std::vector<SettingsValue>& values, std::string* error) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(Root(hive), Wide(SettingsKey(hive)), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
    for (std::size_t i = 0; status == ERROR_SUCCESS && i < values.size(); ++i) {
        status = SetValue(key, values[i]);
    }
    if (key != nullptr) {
        RegCloseKey(key);
    }
    if (status == ERROR_SUCCESS) {
        return true;
    }
    *error = "cannot write " + SettingsKeyName(hive) + ": " + SystemMessage(status);
    if (status == ERROR_ACCESS_DENIED && hive == SettingsHive::kMachine) {
        *error += "; the sensor setting and the factors apply to the whole machine and need "
                  "administrator rights: run the command from a prompt opened with \"Run as "
                  "administrator\"";
    }
    return false;
}

}  // namespace

bool WriteSettings(const std::vector<SettingsValue>& values, std::vector<std::string>* done,
                   std::string* error) {
    // The machine-wide key, which more often refuses, first.
    for (SettingsHive hive : {SettingsHive::kMachine, SettingsHive::kUser}) {
        const std::vector<SettingsValue> ofHive = ValuesOfHive(values, hive);
        if (ofHive.empty()) {
            continue;
        }
        if (!WriteHive(hive, ofHive, error)) {
            return false;
        }
        done->push_back("set " + DescribeValues(ofHive) + " in " + SettingsKeyName(hive));
    }
    return true;
}

std::vector<SettingsSource> DescribeSettingsSources() {
    std::vector<SettingsSource> sources;
    for (SettingsHive hive : {SettingsHive::kUser, SettingsHive::kMachine}) {
        HKEY key = nullptr;
        const LONG status = RegOpenKeyExW(Root(hive), Wide(SettingsKey(hive)), 0, KEY_READ, &key);
        if (status == ERROR_SUCCESS) {
            RegCloseKey(key);
        }
        sources.push_back({hive == SettingsHive::kUser ? "user key" : "machine key",
                           SettingsKeyName(hive),
                           status == ERROR_SUCCESS          ? std::string()
                           : status == ERROR_FILE_NOT_FOUND ? std::string("not found")
                                                            : "cannot be read: " +
                                                                  SystemMessage(status)});
    }
    return sources;
}

}  // namespace mirrowen_cli
