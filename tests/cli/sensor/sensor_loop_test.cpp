// SPDX-License-Identifier: MIT
// The service loop over scripted sources and a store that can refuse, on a
// fake clock: which source is followed, hand-over and return, gates, write
// failures tried again, and what it logs.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/sensor/sensor_loop.h"

namespace {

using mirrowen_cli::DeviceReport;
using mirrowen_cli::LightSample;
using mirrowen_cli::LightSource;
using mirrowen_cli::SensorLoop;
using mirrowen_cli::SourceScan;

// A source whose next scan the test sets.
struct Script {
    SourceScan scan;

    void Absent() { scan = SourceScan{{}, -1, "gone"}; }
    void Reads(const std::string& device, double kelvin) {
        scan = SourceScan{{DeviceReport{device, "reads", true, LightSample{true, kelvin, ""}, ""}},
                          0, ""};
    }
    void Gated(const std::string& device, const std::string& reason) {
        scan = SourceScan{{DeviceReport{device, "reads", true, LightSample{false, 0.0, reason}, ""}},
                          0, ""};
    }
};

class ScriptedSource : public LightSource {
public:
    ScriptedSource(std::string title, Script* script) : title_(std::move(title)), script_(script) {}
    std::string Title() const override { return title_; }
    SourceScan Scan() override { return script_->scan; }

private:
    std::string title_;
    Script* script_;
};

class RecordingPublisher : public mirrowen_cli::SettingPublisher {
public:
    bool Publish(std::int32_t sensorCct, const std::string& source, std::string* error) override {
        ++attempts;
        if (refuse) {
            *error = "the store is read-only";
            return false;
        }
        written.push_back(sensorCct);
        sources.push_back(source);
        return true;
    }
    std::string Where() const override { return "'test store'"; }

    bool refuse = false;
    int attempts = 0;
    std::vector<std::int32_t> written;
    std::vector<std::string> sources;
};

class SensorLoopTest : public testing::Test {
protected:
    SensorLoopTest() {
        std::vector<std::unique_ptr<LightSource>> sources;
        sources.push_back(std::make_unique<ScriptedSource>("colour sensors", &sensor));
        sources.push_back(std::make_unique<ScriptedSource>("night light", &nightLight));
        sensor.Absent();
        nightLight.Absent();
        loop = std::make_unique<SensorLoop>(std::move(sources), &store, log);
    }

    // Cycles every 2 s for `seconds`.
    void RunFor(double seconds) {
        for (double end = now + seconds; now < end; now += 2.0) {
            loop->Cycle(now);
        }
    }

    Script sensor;
    Script nightLight;
    RecordingPublisher store;
    std::ostringstream log;
    std::unique_ptr<SensorLoop> loop;
    double now = 0.0;
};

TEST_F(SensorLoopTest, FollowsTheFirstSourceThatMeasuresColour) {
    sensor.Reads("iio:device0 'als'", 2856.0);
    nightLight.Reads("GNOME night light", 4000.0);
    RunFor(2.0);
    ASSERT_EQ(store.written, std::vector<std::int32_t>{2860});
    EXPECT_EQ(store.sources.front(), "iio:device0 'als'");
}

TEST_F(SensorLoopTest, HandsOverWhenADeviceGoesAndTakesItBackWhenItReturns) {
    sensor.Reads("iio:device0 'als'", 5000.0);
    RunFor(10.0);
    // Gone, with nothing else: the value published stays.
    sensor.Absent();
    RunFor(30.0);
    EXPECT_EQ(store.written, std::vector<std::int32_t>{5000});
    EXPECT_NE(log.str().find("nothing measures colour now"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("SensorCCT stays 5000"), std::string::npos) << log.str();
    // The night light is followed then.
    nightLight.Reads("GNOME night light", 4000.0);
    RunFor(60.0);
    ASSERT_EQ(store.written.size(), 2u);
    EXPECT_EQ(store.written.back(), 4000);
    EXPECT_EQ(store.sources.back(), "GNOME night light");
    // The sensor returns and is used again.
    sensor.Reads("iio:device0 'als'", 6500.0);
    RunFor(60.0);
    ASSERT_EQ(store.written.size(), 3u);
    EXPECT_EQ(store.written.back(), 6500);
    EXPECT_EQ(store.sources.back(), "iio:device0 'als'");
}

TEST_F(SensorLoopTest, GatedSamplesNeverMoveThePublishedValue) {
    sensor.Reads("iio:device0 'als'", 5000.0);
    RunFor(10.0);
    sensor.Gated("iio:device0 'als'", "darkness (3 lux)");
    RunFor(120.0);
    EXPECT_EQ(store.written, std::vector<std::int32_t>{5000});
    // Said once, not on every cycle.
    const std::string text = log.str();
    const std::size_t first = text.find("darkness (3 lux)");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("darkness (3 lux)", first + 1), std::string::npos) << text;
}

TEST_F(SensorLoopTest, AStoreThatRefusesIsTriedAgainOnTheNextCycle) {
    store.refuse = true;
    sensor.Reads("iio:device0 'als'", 5000.0);
    RunFor(10.0);
    EXPECT_EQ(store.attempts, 5);
    EXPECT_TRUE(store.written.empty());
    store.refuse = false;
    RunFor(2.0);
    EXPECT_EQ(store.written, std::vector<std::int32_t>{5000});
    // The failure is logged once while it stays the same.
    const std::string text = log.str();
    const std::size_t first = text.find("read-only");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("read-only", first + 1), std::string::npos) << text;
}

TEST_F(SensorLoopTest, NotesAreSaidOnce) {
    sensor.Reads("iio:device0 'als'", 4500.0);
    sensor.scan.devices[0].note = "colour temperature read as raw / 1000";
    RunFor(20.0);
    const std::string text = log.str();
    const std::size_t first = text.find("raw / 1000");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("raw / 1000", first + 1), std::string::npos) << text;
}

TEST(DeviceChoice, FirstSourceWithAChosenDevice) {
    using mirrowen_cli::ChooseDevice;
    SourceScan none;
    none.absent = "nothing";
    SourceScan two;
    two.devices.resize(2);
    two.chosen = 1;
    SourceScan bad;
    bad.chosen = 3;  // a chosen index past the devices is not taken
    EXPECT_EQ(ChooseDevice({none, two}).source, 1);
    EXPECT_EQ(ChooseDevice({none, two}).device, 1);
    EXPECT_EQ(ChooseDevice({bad, none}).source, -1);
    EXPECT_EQ(ChooseDevice({}).source, -1);
}

}  // namespace
