// SPDX-License-Identifier: MIT
// `mirrowen sensor run --service` on Windows: the loop run as the service
// that the service manager started, its stop and shutdown controls asking
// the loop to stop.
#ifndef MIRROWEN_CLI_SENSOR_SERVICE_HOST_H
#define MIRROWEN_CLI_SENSOR_SERVICE_HOST_H

#include <functional>
#include <ostream>

#include "cli/platform/stop_request.h"

namespace mirrowen_cli {

// The name a service of `mirrowen sensor run --service` is created under.
constexpr wchar_t kSensorServiceName[] = L"MirrowenSensor";

// Connects to the service manager and runs `body` with a stop request that
// the manager's stop and shutdown controls set; returns its exit code, or 1
// with one line on `err` when the process was not started as a service.
int RunUnderServiceManager(const std::function<int(StopRequest*)>& body, std::ostream& err);

}  // namespace mirrowen_cli

#endif
