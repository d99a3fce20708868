// SPDX-License-Identifier: MIT
// Bytes of a file or of a part of one, held in memory.
#ifndef MIRROWEN_CLI_COMMON_BYTES_H
#define MIRROWEN_CLI_COMMON_BYTES_H

#include <cstdint>
#include <vector>

namespace mirrowen_cli {

using Bytes = std::vector<std::uint8_t>;

}  // namespace mirrowen_cli

#endif
