// SPDX-License-Identifier: MIT
// (being written)
#include "cli/sensor/night_light_relay.h"

namespace mirrowen_cli {

namespace {
class RelayedNightLight : public LightSource {
public:
    std::string Title() const override { return "night light (relayed from the session)"; }
    SourceScan Scan() override { return SourceScan{{}, -1, "not yet read"}; }
};
}  // namespace

std::unique_ptr<LightSource> MakeRelayedNightLightSource(const std::string&) {
    return std::make_unique<RelayedNightLight>();
}

int RunNightLightRelay(const std::string&, double, StopRequest*, std::ostream&) { return 1; }

}  // namespace mirrowen_cli
