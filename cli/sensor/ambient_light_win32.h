// SPDX-License-Identifier: MIT
// Ambient light sensors of the Windows Sensor API.
#ifndef MIRROWEN_CLI_SENSOR_AMBIENT_LIGHT_WIN32_H
#define MIRROWEN_CLI_SENSOR_AMBIENT_LIGHT_WIN32_H

#include <memory>

#include "cli/sensor/light_source.h"

namespace mirrowen_cli {

std::unique_ptr<LightSource> MakeSensorApiSource();

}  // namespace mirrowen_cli

#endif
