// SPDX-License-Identifier: MIT
// The filter's own peak memory, for its last DEBUG line: the resident
// high-water mark (VmHWM) that Linux keeps for the process since it
// started this program.
#ifndef MIRROWEN_CUPS_PROGRAM_PEAK_MEMORY_H
#define MIRROWEN_CUPS_PROGRAM_PEAK_MEMORY_H

namespace mirrowen_filter {

// The peak in KiB, or -1 where the system does not say.
long PeakKilobytes();

}  // namespace mirrowen_filter

#endif
