// SPDX-License-Identifier: MIT
// What `mirrowen sensor` prints: each source and every device it found,
// what each reads and the kelvin it gives or why it gives none, and what
// would be published where; and the one line that says why nothing gives a
// reading.
#ifndef MIRROWEN_CLI_SENSOR_SENSOR_REPORT_H
#define MIRROWEN_CLI_SENSOR_SENSOR_REPORT_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/sensor/sources/light_source.h"
#include "cli/sensor/sensor_loop.h"

namespace mirrowen_cli {

// One look at every source, in order.
std::vector<SourceScan> ScanAll(const std::vector<std::unique_ptr<LightSource>>& sources);

// The reading the scans give, when they give a valid one.
const DeviceReport* ChosenReading(const std::vector<SourceScan>& scans);

// Why the scans give no reading, in one line without its end.
std::string NoReadingText(const std::vector<std::unique_ptr<LightSource>>& sources,
                          const std::vector<SourceScan>& scans);

void WriteSensorReport(const std::vector<std::unique_ptr<LightSource>>& sources,
                       const std::vector<SourceScan>& scans, const std::string& where,
                       std::ostream& out);

}  // namespace mirrowen_cli

#endif
