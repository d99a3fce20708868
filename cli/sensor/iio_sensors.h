// SPDX-License-Identifier: MIT
// Ambient colour sensors of the Linux IIO subsystem, read from sysfs.
#ifndef MIRROWEN_CLI_SENSOR_IIO_SENSORS_H
#define MIRROWEN_CLI_SENSOR_IIO_SENSORS_H

#include <memory>
#include <string>

#include "cli/sensor/light_source.h"

namespace mirrowen_cli {

// The IIO devices under `root` (/sys/bus/iio/devices), looked at afresh on
// every scan, so that a device that goes and comes back is seen.
std::unique_ptr<LightSource> MakeIioSource(const std::string& root);

}  // namespace mirrowen_cli

#endif
