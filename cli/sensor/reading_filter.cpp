// SPDX-License-Identifier: MIT
#include "cli/sensor/reading_filter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mirrowen_cli {

namespace {

double Mired(double kelvin) { return 1e6 / kelvin; }

bool Differs(double a, double b, double relative) { return std::fabs(a - b) > relative * b; }

}  // namespace

double ReadingFilter::Median() const {
    std::vector<double> values;
    for (const Sample& sample : samples_) {
        values.push_back(sample.mired);
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::optional<double> ReadingFilter::Add(double now, double kelvin) {
    if (!(kelvin > 0.0) || !std::isfinite(kelvin)) {
        return std::nullopt;
    }
    samples_.push_back({now, Mired(kelvin)});
    while (samples_.size() > tuning_.medianSamples ||
           (samples_.size() > 1 && now - samples_.front().time > tuning_.medianSpan)) {
        samples_.pop_front();
    }
    const double median = Median();
    if (!smoothing_) {
        smoothing_ = true;
        smoothed_ = median;
    } else {
        // Exponential smoothing over the time passed, so that the result
        // does not depend on the poll interval.
        const double passed = std::max(0.0, now - lastTime_);
        const double weight = 1.0 - std::exp(-passed / tuning_.smoothing);
        smoothed_ += weight * (median - smoothed_);
    }
    lastTime_ = now;

    if (!published_) {
        return 1e6 / smoothed_;
    }
    if (!Differs(smoothed_, *published_, tuning_.change)) {
        changeSince_.reset();
        return std::nullopt;
    }
    if (!changeSince_) {
        changeSince_ = now;
    }
    if (!Differs(smoothed_, median, tuning_.settled) || now - *changeSince_ >= tuning_.longest) {
        return 1e6 / smoothed_;
    }
    return std::nullopt;
}

void ReadingFilter::Published(double kelvin) {
    published_ = Mired(kelvin);
    changeSince_.reset();
}

void ReadingFilter::Restart() {
    samples_.clear();
    smoothing_ = false;
    changeSince_.reset();
}

double ReadingFilter::Smoothed() const { return smoothing_ ? 1e6 / smoothed_ : 0.0; }

}  // namespace mirrowen_cli
