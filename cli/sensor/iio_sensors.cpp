// SPDX-License-Identifier: MIT
// (being written)
#include "cli/sensor/iio_sensors.h"

namespace mirrowen_cli {

namespace {
class IioSource : public LightSource {
public:
    explicit IioSource(std::string root) : root_(std::move(root)) {}
    std::string Title() const override { return "IIO colour sensors (" + root_ + ")"; }
    SourceScan Scan() override { return SourceScan{{}, -1, "not yet read"}; }

private:
    std::string root_;
};
}  // namespace

std::unique_ptr<LightSource> MakeIioSource(const std::string& root) {
    return std::make_unique<IioSource>(root);
}

}  // namespace mirrowen_cli
