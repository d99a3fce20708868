// SPDX-License-Identifier: MIT
// The one home of the colour-follow settings' names: the two hives, the key
// of each, the value names and the mode numbers. The library, the command,
// the filter and the tests take them from here.
#ifndef MIRROWEN_SETTINGS_SETTINGS_KEYS_H
#define MIRROWEN_SETTINGS_SETTINGS_KEYS_H

#include <string_view>

namespace mirrowen {

// The two hives the settings live in.
enum class Hive {
    kCurrentUser,   // the user's mode and manual setting
    kLocalMachine,  // the sensor's setting and factors, for the whole machine
};

// A hive's name as the registry and .reg files spell it.
constexpr std::u16string_view HiveName(Hive hive) {
    return hive == Hive::kCurrentUser ? u"HKEY_CURRENT_USER" : u"HKEY_LOCAL_MACHINE";
}

// Written by the printer component: the user's mode and manual setting.
inline constexpr char16_t kColorFollowKey[] = u"SOFTWARE\\Quorvel\\Ombrell\\ColorFollow";
inline constexpr char16_t kModeValue[] = u"AutoColorFollow";
inline constexpr char16_t kManualCctValue[] = u"ManualCCT";

// Written by the display-enhancement component: the sensor's setting and
// factors.
inline constexpr char16_t kPrinterKey[] = u"SOFTWARE\\Quorvel\\Glasswick\\Printer";
inline constexpr char16_t kSensorCctValue[] = u"SensorCCT";
inline constexpr char16_t kRedFactorValue[] = u"r";
inline constexpr char16_t kGreenFactorValue[] = u"g";
inline constexpr char16_t kBlueFactorValue[] = u"b";
// Written beside SensorCCT by `mirrowen sensor`, for people to see where the
// setting came from; the library does not read them. SensorPublished is the
// setting it wrote, so that one set by other means since is not taken for
// its.
inline constexpr char16_t kSensorSourceValue[] = u"SensorSource";
inline constexpr char16_t kSensorTimeValue[] = u"SensorTime";
inline constexpr char16_t kSensorPublishedValue[] = u"SensorPublished";

// The key below `hive` that holds its colour-follow values.
constexpr const char16_t* SettingsKeyOf(Hive hive) {
    return hive == Hive::kCurrentUser ? kColorFollowKey : kPrinterKey;
}

// The mode value: 0 off, 2 manual, anything else automatic.
inline constexpr int kModeOff = 0;
inline constexpr int kModeAutomatic = 1;
inline constexpr int kModeManual = 2;

}  // namespace mirrowen

#endif
