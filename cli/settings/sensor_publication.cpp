// SPDX-License-Identifier: MIT
// What `mirrowen sensor` published, as `mirrowen settings` shows it: the
// device and the time, while the sensor setting is still the one it wrote.
#include "cli/common/printable.h"
#include "cli/settings/settings_store.h"

namespace mirrowen_cli {

SensorPublication ReadSensorPublication() {
    const SensorValues values = ReadSensorValues();
    SensorPublication publication;
    publication.found = values.sensorCct && values.published &&
                        *values.published == *values.sensorCct && values.source;
    publication.sensorCct = values.sensorCct.value_or(0);
    publication.source = Printable(values.source.value_or(""), 100);
    publication.time = Printable(values.time.value_or(""), 40);
    return publication;
}

}  // namespace mirrowen_cli
