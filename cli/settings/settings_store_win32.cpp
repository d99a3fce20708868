// SPDX-License-Identifier: MIT
// The settings on Windows: the registry values that the library reads. The
// machine-wide values are written into both views of HKEY_LOCAL_MACHINE's
// SOFTWARE key (the 64-bit one and the 32-bit one, Wow6432Node), since a
// host of either word size reads its own view; the user's key is shared by
// both and written once. They are read from the view of the command's own
// word size. The registry needs no lock: every value is set on its own.
#include <windows.h>

#include <optional>

#include "cli/platform/wide_text_win32.h"
#include "cli/settings/settings_store.h"

namespace mirrowen_cli {

namespace {

using mirrowen::Hive;

HKEY Root(Hive hive) { return hive == Hive::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// Sets one value in an open key.
LONG SetValue(HKEY key, const SettingsValue& value) {
    const wchar_t* name = Wide(value.name.c_str());
    if (value.isText) {
        const std::wstring text(value.text.begin(), value.text.end());
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    const DWORD number = static_cast<DWORD>(value.number);
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                          sizeof number);
}

// Creates the hive's key in the registry view `view` (0: the process's own)
// when missing and sets the values in it.
LONG WriteKey(Hive hive, REGSAM view, const std::vector<SettingsValue>& values) {
    HKEY key = nullptr;
    LONG status =
        RegCreateKeyExW(Root(hive), Wide(mirrowen::SettingsKeyOf(hive)), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | view, nullptr, &key, nullptr);
    for (std::size_t i = 0; status == ERROR_SUCCESS && i < values.size(); ++i) {
        status = SetValue(key, values[i]);
    }
    if (key != nullptr) {
        RegCloseKey(key);
    }
    return status;
}

// Writes the values of `hive`: the machine's into both registry views (on
// 32-bit Windows, which has one, the flags are ignored and it is written
// twice), the user's once.
bool WriteHive(Hive hive, const std::vector<SettingsValue>& values, std::string* error) {
    LONG status = ERROR_SUCCESS;
    if (hive == Hive::kLocalMachine) {
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            status = status == ERROR_SUCCESS ? WriteKey(hive, view, values) : status;
        }
    } else {
        status = WriteKey(hive, 0, values);
    }
    if (status == ERROR_SUCCESS) {
        return true;
    }
    *error = "cannot write " + SettingsKeyName(hive) + ": " + SystemMessage(status);
    if (status == ERROR_ACCESS_DENIED && hive == Hive::kLocalMachine) {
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
    for (Hive hive : {Hive::kLocalMachine, Hive::kCurrentUser}) {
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
    for (Hive hive : {Hive::kCurrentUser, Hive::kLocalMachine}) {
        HKEY key = nullptr;
        const LONG status =
            RegOpenKeyExW(Root(hive), Wide(mirrowen::SettingsKeyOf(hive)), 0, KEY_READ, &key);
        if (status == ERROR_SUCCESS) {
            RegCloseKey(key);
        }
        sources.push_back({hive == Hive::kCurrentUser ? "user key" : "machine key",
                           SettingsKeyName(hive),
                           status == ERROR_SUCCESS          ? std::string()
                           : status == ERROR_FILE_NOT_FOUND ? std::string("not found")
                                                            : "cannot be read: " +
                                                                  SystemMessage(status)});
    }
    return sources;
}

std::string MachineSettingsPlace() { return SettingsKeyName(Hive::kLocalMachine); }

SensorValues ReadSensorValues() {
    SensorValues values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(mirrowen::kPrinterKey), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return values;
    }
    auto number = [key](const char16_t* name) -> std::optional<std::int32_t> {
        DWORD data = 0;
        DWORD size = sizeof data;
        if (RegQueryValueExW(key, Wide(name), nullptr, nullptr, reinterpret_cast<BYTE*>(&data),
                             &size) != ERROR_SUCCESS ||
            size != sizeof data) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(data);
    };
    auto text = [key](const char16_t* name) -> std::optional<std::string> {
        wchar_t data[128] = {};
        DWORD bytes = sizeof data - sizeof(wchar_t);
        if (RegQueryValueExW(key, Wide(name), nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                             &bytes) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        std::string ascii;
        for (const wchar_t* c = data; *c != 0; ++c) {
            ascii += *c < 0x80 ? static_cast<char>(*c) : '?';
        }
        return ascii;
    };
    values.sensorCct = number(mirrowen::kSensorCctValue);
    values.published = number(mirrowen::kSensorPublishedValue);
    values.source = text(mirrowen::kSensorSourceValue);
    values.time = text(mirrowen::kSensorTimeValue);
    RegCloseKey(key);
    return values;
}

std::string SettingsPlacesText() {
    return "The user's values go to " + SettingsKeyName(Hive::kCurrentUser) + ",\n" +
           "the machine-wide ones to " + SettingsKeyName(Hive::kLocalMachine) + ",\n" +
           "which needs administrator rights, as REG_DWORD numbers and REG_SZ texts.\n";
}

}  // namespace mirrowen_cli
