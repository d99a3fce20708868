// SPDX-License-Identifier: MIT
// The night light relayed from a desktop session to the system service,
// which cannot connect to a user's session bus: `mirrowen sensor relay`
// runs in the session (a user unit), reads the night light there and sends
// it over a Unix socket that the service owns.
#ifndef MIRROWEN_CLI_SENSOR_NIGHT_LIGHT_RELAY_H
#define MIRROWEN_CLI_SENSOR_NIGHT_LIGHT_RELAY_H

#include <memory>
#include <ostream>
#include <string>

#include "cli/sensor/light_source.h"
#include "cli/sensor/stop_request.h"

namespace mirrowen_cli {

// The service's side: listens on `socketPath` while it lives and gives the
// latest night light that an active session relayed.
std::unique_ptr<LightSource> MakeRelayedNightLightSource(const std::string& socketPath);

// The session's side (`mirrowen sensor relay`): every `interval` seconds,
// the session's night light sent to `socketPath`, until `stop` is asked.
// Returns the exit code.
int RunNightLightRelay(const std::string& socketPath, double interval, StopRequest* stop,
                       std::ostream& err);

}  // namespace mirrowen_cli

#endif
