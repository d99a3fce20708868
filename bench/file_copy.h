// SPDX-License-Identifier: MIT
// The file benchmarks' baseline: a plain user-space copy of a whole file.
#ifndef MIRROWEN_BENCH_FILE_COPY_H
#define MIRROWEN_BENCH_FILE_COPY_H

namespace mirrowen_bench {

// Reads `source` whole into one buffer and writes it to `destination`.
bool CopyWholeFile(const char* source, const char* destination);

}  // namespace mirrowen_bench

#endif
