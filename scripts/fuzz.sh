#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz preset (clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer), runs every fuzz target at the same time for
# SECONDS each (600 unless given), and prints what each one did. The
# working corpora grow from run to run in build/fuzz/fuzz/corpus/; inputs
# that break a target land in build/fuzz/fuzz/artifacts/.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
scripts/install-deps.sh cmake ninja-build clang libclang-rt-14-dev libgtest-dev libgmock-dev

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"
status=0
MIRROWEN_FUZZ_SECONDS=${seconds} ctest --preset fuzz -j 16 || status=$?

for log in build/fuzz/fuzz/logs/*.log; do
    name=$(basename "${log}" .log)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "${log}")
    added=$(sed -n 's/^stat::new_units_added: *//p' "${log}")
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "${log}")
    corpus=$(find "build/fuzz/fuzz/corpus/${name}" -type f | wc -l)
    printf '%-16s %12s executions in %s s, %s new inputs, corpus %s, peak %s MB\n' \
        "${name}" "${runs:-?}" "${seconds}" "${added:-?}" "${corpus}" "${rss:-?}"
done
exit "${status}"
