// SPDX-License-Identifier: MIT
// The keys and values that hold the colour-follow settings, below
// HKEY_CURRENT_USER (the user's mode and manual setting) and
// HKEY_LOCAL_MACHINE (the sensor's setting and factors).
#ifndef MIRROWEN_SETTINGS_SETTINGS_KEYS_H
#define MIRROWEN_SETTINGS_SETTINGS_KEYS_H

namespace mirrowen {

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

// AutoColorFollow: 0 off, 2 manual, anything else automatic.
inline constexpr int kModeOff = 0;
inline constexpr int kModeAutomatic = 1;
inline constexpr int kModeManual = 2;

}  // namespace mirrowen

#endif
