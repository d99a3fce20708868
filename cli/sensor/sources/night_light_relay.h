// SPDX-License-Identifier: MIT
// The night light relayed from a desktop session to the system service,
// which cannot connect to a user's session bus: `mirrowen sensor relay`
// runs in the session (a user unit), reads the night light there and sends
// it over a Unix socket that the service owns (relay_protocol.h: the lines).
// A build without libsystemd has neither side: the source reports "built
// without D-Bus" and the relay ends at once with status 1.
#ifndef MIRROWEN_CLI_SENSOR_SOURCES_NIGHT_LIGHT_RELAY_H
#define MIRROWEN_CLI_SENSOR_SOURCES_NIGHT_LIGHT_RELAY_H

#include <memory>
#include <ostream>
#include <string>

#include "cli/sensor/sources/light_source.h"
#include "cli/platform/stop_request.h"

namespace mirrowen_cli {

// The service's side: listens on `socketPath` while it lives (making its
// folder if missing, replacing the stale socket of a service gone) and gives
// the latest night light that root or a user with an active session relayed
// within the last 30 s (or three of the relay's intervals), named with the
// uid that relayed it.
std::unique_ptr<LightSource> MakeRelayedNightLightSource(const std::string& socketPath);

// The session's side (`mirrowen sensor relay`): every `interval` seconds,
// the session's night light sent to `socketPath`, until `stop` is asked; a
// service that is not there is tried again each time, said once in `err`
// when it goes and when it comes back. Returns the exit code: 0 when
// stopped.
int RunNightLightRelay(const std::string& socketPath, double interval, StopRequest* stop,
                       std::ostream& err);

}  // namespace mirrowen_cli

#endif
