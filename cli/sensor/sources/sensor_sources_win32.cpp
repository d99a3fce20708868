// SPDX-License-Identifier: MIT
// The sources on Windows: the Sensor API's ambient light sensors.
#include "cli/sensor/sources/ambient_light_win32.h"
#include "cli/sensor/sources/sensor_sources.h"

namespace mirrowen_cli {

std::vector<std::unique_ptr<LightSource>> PlatformSources(const SensorOptions&) {
    std::vector<std::unique_ptr<LightSource>> sources;
    sources.push_back(MakeSensorApiSource());
    return sources;
}

}  // namespace mirrowen_cli
