#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release preset and runs every benchmark in full: each figure is
# the median of repeated runs, taken in random order beside its baseline, and
# printed at the end as a ratio to that baseline. Extra arguments go to the
# benchmark program (for example --benchmark_filter=InPlace).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev

cmake --preset release
cmake --build --preset release -j "$(nproc)" --target mirrowen_bench
exec build/release/bench/mirrowen_bench \
    --benchmark_repetitions=9 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    "$@"
