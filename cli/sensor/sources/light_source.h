// SPDX-License-Identifier: MIT
// What a source of ambient-light readings gives the publisher: every device
// it found, what each reads, and the colour temperature it gives or why it
// gives none. The sources are asked in a fixed order (colour sensors, then
// the desktop's night light); the first that has a device able to measure
// colour is followed.
#ifndef MIRROWEN_CLI_SENSOR_SOURCES_LIGHT_SOURCE_H
#define MIRROWEN_CLI_SENSOR_SOURCES_LIGHT_SOURCE_H

#include <string>
#include <vector>

namespace mirrowen_cli {

// The gates and what is plausible, for every source that measures light.
// Below this illuminance a reading is darkness (the screen's light
// dominates), when a device reports illuminance.
constexpr double kDarknessLux = 10.0;
// Farther than this from the Planckian locus a light is not white enough
// for a colour temperature to mean anything.
constexpr double kLargestDuv = 0.02;
// A correlated colour temperature outside this range, kelvin, or
// chromaticity coordinates outside this one, come from a fault.
constexpr double kLowestKelvin = 1000.0;
constexpr double kHighestKelvin = 25000.0;
constexpr double kLowestXy = 0.1;
constexpr double kHighestXy = 0.8;

// One sample of one device.
struct LightSample {
    // True when `kelvin` holds a reading that may be published; false when
    // there is none (`reason` says why) or the sample is gated (darkness,
    // a saturated or stuck channel, light far from white), which never
    // moves the published value.
    bool valid = false;
    double kelvin = 0.0;  // correlated colour temperature, kelvin
    std::string reason;   // one short phrase, "" when valid: "darkness (3 lux)"
};

// One device (or service) that a source found.
struct DeviceReport {
    std::string name;            // printable: "iio:device0 'als'", "GNOME night light"
    std::string reads;           // in words: "chromaticity x 0.4476, y 0.4074; 320 lux"
    bool measuresColour = false;  // it can give a colour temperature at all
    LightSample sample;          // its reading now, when measuresColour
    // Said once in the log while it stays the same, when not "": how a
    // value was made plausible ("colour temperature read as raw / 1000").
    std::string note;
};

// What one look at a source found.
struct SourceScan {
    std::vector<DeviceReport> devices;  // every device seen, in a stable order
    // The device the source stands on now: chosen by what it can measure,
    // not by order. -1 when no device can measure colour.
    int chosen = -1;
    // When `chosen` is -1: why, in one phrase ("no IIO device under
    // /sys/bus/iio/devices", "no session bus").
    std::string absent;
};

// A kind of source: colour sensors, or a night light.
class LightSource {
public:
    virtual ~LightSource() = default;
    // "IIO colour sensors", "night light (session bus)": a heading.
    virtual std::string Title() const = 0;
    // Looks again at what is there and takes one sample of each device.
    // Never throws; bounded in time (a second or so at most).
    virtual SourceScan Scan() = 0;
};

}  // namespace mirrowen_cli

#endif
