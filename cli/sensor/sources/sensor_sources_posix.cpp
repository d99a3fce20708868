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
    // Inside a session its bus; the service, which has none, the relay.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const bool inSession = bus != nullptr && *bus != '\0';
    sources.push_back(options.serveRelay && !inSession
                          ? MakeRelayedNightLightSource(options.relaySocket)
                          : MakeSessionNightLightSource());
    return sources;
}

}  // namespace mirrowen_cli
