// SPDX-License-Identifier: MIT
// The sources on Linux: the IIO colour sensors first; then the night light,
// read on the session bus inside a session, or relayed from the active
// session to the system service.
#include <cstdlib>

#include "cli/sensor/sources/iio_sensors.h"
#include "cli/sensor/sources/night_light.h"
#include "cli/sensor/sources/night_light_relay.h"
#include "cli/sensor/sources/sensor_sources.h"

namespace mirrowen_cli {

std::vector<std::unique_ptr<LightSource>> PlatformSources(const SensorOptions& options) {
    std::vector<std::unique_ptr<LightSource>> sources;
    sources.push_back(MakeIioSource(options.iioRoot));
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus != nullptr && *bus != '\0') {
        sources.push_back(MakeSessionNightLightSource());
    } else if (options.serveRelay) {
        sources.push_back(MakeRelayedNightLightSource(options.relaySocket));
    } else {
        sources.push_back(MakeSessionNightLightSource());
    }
    return sources;
}

}  // namespace mirrowen_cli
