// SPDX-License-Identifier: MIT
// mirrowen sensor: the ambient light's colour temperature, from a colour
// sensor or the desktop's night light, published as the sensor setting
// that automatic mode follows.
#ifndef MIRROWEN_CLI_SENSOR_SENSOR_COMMAND_H
#define MIRROWEN_CLI_SENSOR_SENSOR_COMMAND_H

#include "cli/common/arguments.h"
#include "cli/common/console.h"

namespace mirrowen_cli {

int RunSensor(const Arguments& args, const Console& console);

}  // namespace mirrowen_cli

#endif
