// SPDX-License-Identifier: MIT
// (being written)
#include "cli/sensor/ambient_light_win32.h"

namespace mirrowen_cli {

namespace {
class SensorApiSource : public LightSource {
public:
    std::string Title() const override { return "ambient light sensors (Sensor API)"; }
    SourceScan Scan() override { return SourceScan{{}, -1, "not yet read"}; }
};
}  // namespace

std::unique_ptr<LightSource> MakeSensorApiSource() { return std::make_unique<SensorApiSource>(); }

}  // namespace mirrowen_cli
