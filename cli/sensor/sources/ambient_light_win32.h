// SPDX-License-Identifier: MIT
// Ambient light sensors of the Windows Sensor API. The part that speaks COM
// is thin: ReadSensorValues asks one sensor (any object that implements
// ISensor, a fake one in the tests) for its name and the values of its
// latest data report; the gates and the colour temperature are worked out
// from those values alone (ReportOfSensorValues).
#ifndef MIRROWEN_CLI_SENSOR_SOURCES_AMBIENT_LIGHT_WIN32_H
#define MIRROWEN_CLI_SENSOR_SOURCES_AMBIENT_LIGHT_WIN32_H

#include <windows.h>
#include <sensorsapi.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/sensor/sources/light_source.h"

namespace mirrowen_cli {

// What one sensor reports.
struct SensorApiValues {
    std::string name;     // its friendly name, printable
    std::string trouble;  // why no data report was read ("no data: access denied"), or ""
    // The colour fields it says it supports, or has values for.
    bool chromaticityField = false;
    bool kelvinField = false;
    // The latest report's values; each finite when present.
    std::optional<double> lux;
    std::optional<double> kelvin;
    std::optional<double> x;  // CIE 1931 chromaticity
    std::optional<double> y;
    bool markedInvalid = false;  // the driver says the sample is not valid (covered)
};

// Asks `sensor` for its name, the colour fields it supports and its latest
// data report. Never throws; reads a bounded amount whatever the sensor
// declares.
SensorApiValues ReadSensorValues(ISensor* sensor);

// The device that `values` describe: what it reads, whether it measures
// colour, and its sample with the gates applied (darkness below 10 lux, a
// sample marked not valid, chromaticity outside (0.1, 0.8), |Duv| > 0.02,
// a colour temperature outside 1000 K to 25 000 K).
DeviceReport ReportOfSensorValues(const SensorApiValues& values);

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
using HeldSensor = std::unique_ptr<ISensor, ComRelease>;

// Finds the ambient light sensors, each held with a reference of its own;
// when it finds none, `*absent` says why in one phrase. Called with COM
// started on the calling thread.
using SensorFinder = std::function<std::vector<HeldSensor>(std::string* absent)>;

// The sensors that the sensor manager has; COM is started on the thread of
// each scan, in a single-threaded apartment, and stopped after it.
std::unique_ptr<LightSource> MakeSensorApiSource();
// The same over the sensors that `find` gives.
std::unique_ptr<LightSource> MakeSensorApiSource(SensorFinder find);

}  // namespace mirrowen_cli

#endif
