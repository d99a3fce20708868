// SPDX-License-Identifier: MIT
// Ambient colour sensors of the Linux IIO subsystem, read from sysfs: every
// device listed with what it reads, and the one that measures colour best
// followed.
#ifndef MIRROWEN_CLI_SENSOR_SOURCES_IIO_SENSORS_H
#define MIRROWEN_CLI_SENSOR_SOURCES_IIO_SENSORS_H

#include <memory>
#include <string>

#include "cli/sensor/sources/light_source.h"

namespace mirrowen_cli {

// The IIO devices under `root` (/sys/bus/iio/devices), looked at afresh on
// every scan, so that a device that goes and comes back is seen.
//
// Which device is followed: the one that measures colour best, whatever
// its number; the lowest number among equals, so that the choice stays put.
// Best is chromaticity x, y (in_chromaticity_x/y, turned into kelvin by
// Robertson's method, which also gives Duv), then a colour temperature from
// the firmware (in_colortemp), then CIE XYZ (in_intensity_x/y/z, each with
// its own scale). A device keeps its rank while one of its channels is
// unusable for a while: its next channel is read instead (chromaticity
// stuck at 0, 0 beside a colour temperature gives that temperature), and
// its note says so. Red, green and blue alone are not used: they need a
// calibration matrix that sysfs does not give.
//
// A sample is gated (no reading) in darkness below kDarknessLux, with a
// channel at the full scale of its type, with a stuck channel (chromaticity
// 0, 0; XYZ all 0) and nothing else to read, and with |Duv| > kLargestDuv.
// A value that is implausible as scaled (a colour temperature outside
// 1000-25 000 K, x or y outside 0.1-0.8), as when a driver gives every
// channel the illuminance's scale, is read as the raw number, raw / 1000 or
// raw / 10 000, the first that is plausible, and the note says which.
std::unique_ptr<LightSource> MakeIioSource(const std::string& root);

}  // namespace mirrowen_cli

#endif
