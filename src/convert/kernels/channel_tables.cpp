// SPDX-License-Identifier: MIT
#include "convert/kernels/channel_tables.h"

#include "convert/kernels/scalar_kernel.h"

namespace mirrowen {

// Tabulates the scalar conversion, with 768 StoreChannel calls, ahead of the kernels that read
// tables.
void BuildChannelTables(const ChannelFactors& factors, ChannelTables* tables) {
    // Blue comes first because the SIMD code picks a table by byte offset modulo 3.
    const double byChannel[3] = {factors.blue, factors.green, factors.red};
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) {
            tables->channel[c][v] = StoreChannel(byChannel[c] * static_cast<double>(v));
        }
    }
}

}  // namespace mirrowen
