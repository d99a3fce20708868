#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release preset and runs every benchmark in full: each figure is
# the median of repeated runs, taken in random order beside its baseline, and
# printed at the end as a ratio to that baseline. Extra arguments go to both
# benchmark programs (for example --benchmark_filter=InPlace).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev \
    libcups2-dev libcupsimage2-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libjpeg-turbo-progs

cmake --preset release
cmake --build --preset release -j "$(nproc)" --target mirrowen_bench mirrowen_filter_bench
flags=(--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
    --benchmark_report_aggregates_only=true)
build/release/bench/mirrowen_bench "${flags[@]}" "$@"
# The CUPS filter's raster pass against a pass-through of the same libcups calls.
build/release/bench/mirrowen_filter_bench "${flags[@]}" "$@"
