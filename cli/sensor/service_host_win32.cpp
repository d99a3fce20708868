// SPDX-License-Identifier: MIT
// (being written)
#include "cli/sensor/service_host.h"

namespace mirrowen_cli {

int RunUnderServiceManager(const std::function<int(StopRequest*)>&, std::ostream& err) {
    err << "mirrowen sensor run: --service is not yet supported\n";
    return 1;
}

}  // namespace mirrowen_cli
