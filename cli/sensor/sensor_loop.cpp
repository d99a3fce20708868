// SPDX-License-Identifier: MIT
#include "cli/sensor/sensor_loop.h"

#include <utility>

namespace mirrowen_cli {

DeviceChoice ChooseDevice(const std::vector<SourceScan>& scans) {
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const SourceScan& scan = scans[i];
        if (scan.chosen >= 0 && static_cast<std::size_t>(scan.chosen) < scan.devices.size()) {
            return DeviceChoice{static_cast<int>(i), scan.chosen};
        }
    }
    return DeviceChoice{};
}

SensorLoop::SensorLoop(std::vector<std::unique_ptr<LightSource>> sources,
                       SettingPublisher* publisher, std::ostream& log, const FilterTuning& tuning)
    : sources_(std::move(sources)), publisher_(publisher), log_(log), filter_(tuning) {}

void SensorLoop::Say(const std::string& line) { log_ << "mirrowen sensor: " << line << std::endl; }

void SensorLoop::SayOnce(const std::string& line) {
    if (said_.insert(line).second) {
        Say(line);
    }
}

void SensorLoop::Cycle(double now) {
    std::vector<SourceScan> scans;
    for (const std::unique_ptr<LightSource>& source : sources_) {
        scans.push_back(source->Scan());
    }
    const DeviceChoice choice = ChooseDevice(scans);
    if (choice.source < 0) {
        if (!lost_) {
            lost_ = true;
            std::string why;
            for (std::size_t i = 0; i < scans.size(); ++i) {
                why += (i == 0 ? "" : "; ") + sources_[i]->Title() + ": " + scans[i].absent;
            }
            Say("nothing measures colour now (" + why + ")" +
                (published_ ? "; SensorCCT stays " + std::to_string(*published_) : ""));
            following_.clear();
        }
        return;
    }
    lost_ = false;
    const DeviceReport& device = scans[choice.source].devices[choice.device];
    if (device.name != following_) {
        if (!following_.empty()) {
            filter_.Restart();
        }
        following_ = device.name;
        gate_.clear();
        Say("following " + device.name + " (" + sources_[choice.source]->Title() + ")");
    }
    if (!device.note.empty()) {
        SayOnce(device.name + ": " + device.note);
    }
    if (!device.sample.valid) {
        if (device.sample.reason != gate_) {
            gate_ = device.sample.reason;
            Say(device.name + ": no reading (" + gate_ + "); nothing published from it");
        }
        return;
    }
    gate_.clear();
    const std::optional<double> kelvin = filter_.Add(now, device.sample.kelvin);
    if (!kelvin) {
        return;
    }
    const std::int32_t setting = SensorSettingOf(*kelvin);
    if (published_ && *published_ == setting) {
        // The same setting once rounded: nothing to rewrite.
        filter_.Published(*kelvin);
        return;
    }
    std::string error;
    if (!publisher_->Publish(setting, device.name, &error)) {
        if (error != writeError_) {
            writeError_ = error;
            Say("cannot publish SensorCCT = " + std::to_string(setting) + ": " + error +
                "; trying again at the next reading");
        }
        return;
    }
    writeError_.clear();
    published_ = setting;
    filter_.Published(*kelvin);
    Say("published SensorCCT = " + std::to_string(setting) + " from " + device.name + " to " +
        publisher_->Where());
}

void SensorLoop::Run(LoopClock* clock, double interval) {
    do {
        Cycle(clock->Now());
    } while (clock->Wait(interval));
}

}  // namespace mirrowen_cli
