// SPDX-License-Identifier: MIT
// The desktop's night light, read on the session bus: GNOME's colour
// plugin, then KWin's night light of Plasma 6, then Plasma 5's.
#ifndef MIRROWEN_CLI_SENSOR_SOURCES_NIGHT_LIGHT_H
#define MIRROWEN_CLI_SENSOR_SOURCES_NIGHT_LIGHT_H

#include <memory>

#include "cli/sensor/sources/light_source.h"

namespace mirrowen_cli {

// The temperatures a night light may give (warmer or bluer is a fault), and
// what an inactive one gives: the display's own white.
constexpr int kNightLightLowestKelvin = 1000;
constexpr int kNightLightHighestKelvin = 10000;
constexpr int kNightLightOffKelvin = 6500;

// The night light of the session whose bus DBUS_SESSION_BUS_ADDRESS names.
std::unique_ptr<LightSource> MakeSessionNightLightSource();

}  // namespace mirrowen_cli

#endif
