// SPDX-License-Identifier: MIT
// The smoothing on a fake clock: the first reading at once, a lasting
// change within a minute at its settled value, wander and single odd
// samples never, a failed write tried again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/sensor/reading_filter.h"

namespace {

using mirrowen_cli::ReadingFilter;

struct Publication {
    double time;
    double kelvin;
};

// Feeds `kelvin(t)` every `interval` seconds from `start` for `seconds`,
// taking every value the filter gives as published.
std::vector<Publication> Feed(ReadingFilter* filter, double start, double seconds,
                              double interval, double (*kelvin)(double, int)) {
    std::vector<Publication> published;
    int n = 0;
    for (double t = start; t < start + seconds; t += interval, ++n) {
        const std::optional<double> value = filter->Add(t, kelvin(t, n));
        if (value) {
            filter->Published(*value);
            published.push_back({t, *value});
        }
    }
    return published;
}

// A repeatable wander of up to +-0.5 % around 5000 K (a linear
// congruential sequence), with the extremes now and then.
double Wander(double, int n) {
    const std::uint32_t r = static_cast<std::uint32_t>(n) * 1103515245u + 12345u;
    const double unit = static_cast<double>((r >> 8) % 2001) / 1000.0 - 1.0;  // -1..1
    const double at = n % 7 == 0 ? (n % 2 == 0 ? 1.0 : -1.0) : unit;
    return 5000.0 * (1.0 + 0.005 * at);
}

TEST(ReadingFilter, FirstReadingIsPublishedAtOnce) {
    ReadingFilter filter;
    const std::optional<double> first = filter.Add(100.0, 4321.0);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(*first, 4321.0);
}

TEST(ReadingFilter, WanderOfAHalfPercentNeverRewrites) {
    for (double interval : {0.5, 2.0, 10.0}) {
        ReadingFilter filter;
        const std::vector<Publication> published = Feed(&filter, 0.0, 3600.0, interval, Wander);
        ASSERT_EQ(published.size(), 1u) << "interval " << interval << ": published again at "
                                        << published.back().time << " s";
    }
}

TEST(ReadingFilter, LastingChangeIsPublishedWithinAMinuteAtItsSettledValue) {
    struct Step {
        double from, to, interval;
    };
    for (const Step step : {Step{5000, 2856, 2.0}, Step{2856, 6504, 2.0}, Step{6504, 4000, 0.5},
                            Step{4000, 5003, 5.0}, Step{5000, 5100, 2.0}}) {
        ReadingFilter filter;
        static double from, to;
        from = step.from;
        to = step.to;
        Feed(&filter, 0.0, 120.0, step.interval, [](double, int) { return from; });
        const std::vector<Publication> after =
            Feed(&filter, 120.0, 300.0, step.interval, [](double, int) { return to; });
        ASSERT_FALSE(after.empty()) << step.from << " -> " << step.to;
        EXPECT_LT(after.front().time - 120.0, 60.0) << step.from << " -> " << step.to;
        // One write for the change, at the settled value.
        EXPECT_EQ(after.size(), 1u) << step.from << " -> " << step.to;
        EXPECT_NEAR(after.front().kelvin, step.to, 0.01 * step.to);
    }
}

TEST(ReadingFilter, StepWithWanderSettlesWithinAMinute) {
    ReadingFilter filter;
    Feed(&filter, 0.0, 120.0, 2.0, Wander);
    const std::vector<Publication> after = Feed(&filter, 120.0, 300.0, 2.0, [](double t, int n) {
        return Wander(t, n) * 2856.0 / 5000.0;
    });
    ASSERT_FALSE(after.empty());
    EXPECT_LT(after.front().time - 120.0, 60.0);
    EXPECT_NEAR(after.front().kelvin, 2856.0, 0.01 * 2856.0);
    EXPECT_EQ(after.size(), 1u);
}

TEST(ReadingFilter, SingleOddSamplesAreNotPublished) {
    ReadingFilter filter;
    const std::vector<Publication> published =
        Feed(&filter, 0.0, 600.0, 2.0, [](double, int n) { return n % 10 == 5 ? 20000.0 : 5000.0; });
    ASSERT_EQ(published.size(), 1u);
}

TEST(ReadingFilter, AValueNotWrittenIsGivenAgain) {
    ReadingFilter filter;
    ASSERT_TRUE(filter.Add(0.0, 5000.0));
    // The write failed: not marked published, so the next reading gives one.
    const std::optional<double> again = filter.Add(2.0, 5000.0);
    ASSERT_TRUE(again);
    filter.Published(*again);
    EXPECT_FALSE(filter.Add(4.0, 5000.0));
}

TEST(ReadingFilter, RestartForgetsTheOldSourcesSamples) {
    ReadingFilter filter;
    Feed(&filter, 0.0, 60.0, 2.0, [](double, int) { return 6500.0; });
    filter.Restart();
    // The new source's first reading is the smoothed value at once, with no
    // trace of the old one's.
    EXPECT_FALSE(filter.Add(60.0, 6450.0));  // within 1 % of what is published
    EXPECT_DOUBLE_EQ(filter.Smoothed(), 6450.0);
    const std::optional<double> changed = filter.Add(62.0, 4000.0);
    // Two samples 6450 and 4000: the median is between, and it is not settled.
    EXPECT_FALSE(changed);
}

TEST(ReadingFilter, UnusableKelvinIsIgnored) {
    ReadingFilter filter;
    EXPECT_FALSE(filter.Add(0.0, 0.0));
    EXPECT_FALSE(filter.Add(0.0, -5.0));
    EXPECT_FALSE(filter.Add(0.0, std::nan("")));
    EXPECT_FALSE(filter.Add(0.0, INFINITY));
    EXPECT_DOUBLE_EQ(filter.Smoothed(), 0.0);
}

}  // namespace
