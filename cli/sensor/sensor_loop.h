// SPDX-License-Identifier: MIT
// The publisher's loop (`mirrowen sensor run`): every interval, one look at
// the sources in their order; the first with a device that measures colour
// is followed, its valid readings smoothed (reading_filter.h) and published
// when they settle on a new value. A source that goes hands over to the
// next, keeping the value published; a store that cannot be written is
// tried again on the next cycle.
#ifndef MIRROWEN_CLI_SENSOR_SENSOR_LOOP_H
#define MIRROWEN_CLI_SENSOR_SENSOR_LOOP_H

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cli/sensor/sources/light_source.h"
#include "cli/sensor/reading_filter.h"
#include "cli/sensor/setting_publisher.h"

namespace mirrowen_cli {

// Which source and device a set of scans is followed on: the first source
// with a device that measures colour. -1, -1 when none has one.
struct DeviceChoice {
    int source = -1;
    int device = -1;
};
DeviceChoice ChooseDevice(const std::vector<SourceScan>& scans);

// Time for the loop: now, and waits that end early when a stop is asked.
class LoopClock {
public:
    virtual ~LoopClock() = default;
    virtual double Now() = 0;  // seconds since any steady origin
    // False when a stop was asked (at once), true when the time passed.
    virtual bool Wait(double seconds) = 0;
};

class SensorLoop {
public:
    // `log` gets one line for each thing worth telling: a source followed
    // or lost, a value published, a write that failed, a gate.
    SensorLoop(std::vector<std::unique_ptr<LightSource>> sources, SettingPublisher* publisher,
               std::ostream& log, const FilterTuning& tuning = FilterTuning());

    // One look at the sources at time `now`, and at most one write.
    void Cycle(double now);
    // Cycles every `interval` seconds until the clock's wait says stop.
    void Run(LoopClock* clock, double interval);

private:
    void Say(const std::string& line);
    void SayOnce(const std::string& line);

    std::vector<std::unique_ptr<LightSource>> sources_;
    SettingPublisher* publisher_;
    std::ostream& log_;
    ReadingFilter filter_;
    std::string following_;  // the device followed, "" before the first or when none
    bool lost_ = false;       // nothing measured colour at the last look
    std::string gate_;        // the reason the last sample gave no reading
    std::string writeError_;  // the last write failure, said once
    std::set<std::string> said_;  // notes said once
    std::optional<std::int32_t> published_;
};

}  // namespace mirrowen_cli

#endif
