// SPDX-License-Identifier: MIT
// (being written)
#include "cli/sensor/night_light.h"

namespace mirrowen_cli {

namespace {
class SessionNightLight : public LightSource {
public:
    std::string Title() const override { return "night light (session bus)"; }
    SourceScan Scan() override { return SourceScan{{}, -1, "not yet read"}; }
};
}  // namespace

std::unique_ptr<LightSource> MakeSessionNightLightSource() {
    return std::make_unique<SessionNightLight>();
}

}  // namespace mirrowen_cli
