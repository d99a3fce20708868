// SPDX-License-Identifier: MIT
#include "cli/sensor/sensor_report.h"

#include <cmath>

#include "cli/sensor/setting_publisher.h"

namespace mirrowen_cli {

std::vector<SourceScan> ScanAll(const std::vector<std::unique_ptr<LightSource>>& sources) {
    std::vector<SourceScan> scans;
    for (const std::unique_ptr<LightSource>& source : sources) {
        scans.push_back(source->Scan());
    }
    return scans;
}

const DeviceReport* ChosenReading(const std::vector<SourceScan>& scans) {
    const DeviceChoice choice = ChooseDevice(scans);
    if (choice.source < 0) {
        return nullptr;
    }
    const DeviceReport& device = scans[choice.source].devices[choice.device];
    return device.sample.valid ? &device : nullptr;
}

std::string NoReadingText(const std::vector<std::unique_ptr<LightSource>>& sources,
                          const std::vector<SourceScan>& scans) {
    const DeviceChoice choice = ChooseDevice(scans);
    if (choice.source >= 0) {
        const DeviceReport& device = scans[choice.source].devices[choice.device];
        return "no reading from " + device.name + ": " + device.sample.reason;
    }
    std::string why = "nothing measures colour:";
    for (std::size_t i = 0; i < scans.size(); ++i) {
        why += (i == 0 ? " " : "; ") + sources[i]->Title() + ": " + scans[i].absent;
    }
    return why;
}

void WriteSensorReport(const std::vector<std::unique_ptr<LightSource>>& sources,
                       const std::vector<SourceScan>& scans, const std::string& where,
                       std::ostream& out) {
    const DeviceChoice choice = ChooseDevice(scans);
    for (std::size_t i = 0; i < scans.size(); ++i) {
        const SourceScan& scan = scans[i];
        out << sources[i]->Title() << ":\n";
        if (scan.devices.empty()) {
            out << "  " << scan.absent << "\n";
        }
        for (std::size_t d = 0; d < scan.devices.size(); ++d) {
            const DeviceReport& device = scan.devices[d];
            const bool followed =
                static_cast<int>(i) == choice.source && static_cast<int>(d) == choice.device;
            out << (followed ? "* " : "  ") << device.name << ": " << device.reads;
            if (device.measuresColour) {
                if (device.sample.valid) {
                    out << " -> " << std::lround(device.sample.kelvin) << " K";
                } else {
                    out << " -> no reading: " << device.sample.reason;
                }
            }
            out << "\n";
            if (!device.note.empty()) {
                out << "    " << device.note << "\n";
            }
        }
    }
    const DeviceReport* reading = ChosenReading(scans);
    if (reading == nullptr) {
        out << "would publish: nothing (" << NoReadingText(sources, scans) << ")\n";
    } else {
        out << "would publish: SensorCCT = " << SensorSettingOf(reading->sample.kelvin)
            << " from " << reading->name << " to " << where << "\n";
    }
}

}  // namespace mirrowen_cli
