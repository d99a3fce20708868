// SPDX-License-Identifier: MIT
// The sources of this platform, in the order they are followed: on Linux
// the IIO colour sensors, then the desktop's night light (read on the
// session bus inside a session, or relayed from the active session to the
// system service); on Windows the Sensor API's ambient light sensors.
#ifndef MIRROWEN_CLI_SENSOR_SOURCES_SENSOR_SOURCES_H
#define MIRROWEN_CLI_SENSOR_SOURCES_SENSOR_SOURCES_H

#include <memory>
#include <string>
#include <vector>

#include "cli/sensor/sources/light_source.h"

namespace mirrowen_cli {

// The default of --relay-socket: where the system service takes the night
// light that a session relays to it.
constexpr char kDefaultRelaySocket[] = "/run/mirrowen-sensor/night-light.socket";

struct SensorOptions {
    std::string iioRoot = "/sys/bus/iio/devices";  // --iio-root
    std::string relaySocket = kDefaultRelaySocket;   // --relay-socket
    // True for `sensor run`: the night light may come relayed over
    // `relaySocket`, which the loop then serves.
    bool serveRelay = false;
};

// The sources, in order. Building them does no slow work.
std::vector<std::unique_ptr<LightSource>> PlatformSources(const SensorOptions& options);

}  // namespace mirrowen_cli

#endif
