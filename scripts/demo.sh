#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The main job, from a fresh clone: installs what the build needs, builds
# everything, generates the colour test chart and converts it at the
# colour-follow settings found (at the default setting 5000 when none are
# configured), writing the bitmaps before and after.
# Usage: scripts/demo.sh [OUTPUT-DIRECTORY]   (default: build/demo)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh cmake ninja-build g++ libgtest-dev libgmock-dev \
    libpng-dev libjpeg62-turbo-dev libtiff-dev pkg-config libsystemd-dev

cmake --preset release
cmake --build --preset release -j "$(nproc)"

mirrowen=build/release/cli/mirrowen
out=${1:-build/demo}
mkdir -p "${out}"
out=$(cd "${out}" && pwd)

echo
"${mirrowen}" settings
echo
"${mirrowen}" chart "${out}/chart-before.bmp"
"${mirrowen}" convert "${out}/chart-before.bmp" "${out}/chart-after.bmp"
echo
echo "before: ${out}/chart-before.bmp"
echo "after:  ${out}/chart-after.bmp"
