// SPDX-License-Identifier: MIT
// The smoothing between a source's readings and the published setting, in
// mired (10^6 / kelvin, in which equal steps look equally large): a short
// median against single odd samples, then exponential smoothing; a value is
// published when it has settled and differs from the published one by more
// than the wander of a steady light.
#ifndef MIRROWEN_CLI_SENSOR_READING_FILTER_H
#define MIRROWEN_CLI_SENSOR_READING_FILTER_H

#include <cstddef>
#include <deque>
#include <optional>

namespace mirrowen_cli {

struct FilterTuning {
    std::size_t medianSamples = 5;  // the median of the latest samples, at most this many
    double medianSpan = 10.0;       // seconds: older samples leave the median
    double smoothing = 6.0;         // seconds: the exponential smoothing's time constant
    double change = 0.01;           // relative: a change larger than this is published
    double settled = 0.005;         // relative: smoothed within this of the median
    double longest = 45.0;          // seconds: a change still unsettled then is published
};

class ReadingFilter {
public:
    explicit ReadingFilter(const FilterTuning& tuning = FilterTuning()) : tuning_(tuning) {}

    // A valid reading of `kelvin` taken at `now` (seconds, any steady
    // origin). The kelvin to publish now, if any: the first reading at once,
    // then a change once it has settled.
    std::optional<double> Add(double now, double kelvin);

    // `kelvin`, which Add gave, is in the store now. Until this is called,
    // Add keeps giving a value to publish (a write that failed is tried again).
    void Published(double kelvin);

    // The source changed: the samples of the old one are forgotten, what was
    // published is kept.
    void Restart();

    // The smoothed value in kelvin, 0 before the first reading.
    double Smoothed() const;

private:
    struct Sample {
        double time;
        double mired;
    };
    double Median() const;

    FilterTuning tuning_;
    std::deque<Sample> samples_;
    bool smoothing_ = false;
    double smoothed_ = 0.0;  // mired
    double lastTime_ = 0.0;
    std::optional<double> published_;  // mired, as smoothed (not rounded)
    std::optional<double> changeSince_;  // when the smoothed value left the published one
};

}  // namespace mirrowen_cli

#endif
