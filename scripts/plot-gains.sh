#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the red, green and blue gains against the colour-temperature setting
# into docs/gains.svg, from what `mirrowen gains --csv` prints.
# Usage: scripts/plot-gains.sh [MIRROWEN]   (default: the release build's
# command, built first when missing)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh gnuplot-nox

mirrowen=${1:-build/release/cli/mirrowen}
if [ $# -eq 0 ] && [ ! -x "${mirrowen}" ]; then
    scripts/install-deps.sh cmake ninja-build g++ libgtest-dev libgmock-dev
    cmake --preset release
    cmake --build --preset release --target mirrowen_cli
fi

data=$(mktemp)
trap 'rm -f "${data}"' EXIT
# Setting 0 applies no correction (gains 1, 1, 1) and is left out.
"${mirrowen}" gains --from 25 --to 12000 --step 25 --csv >"${data}"

mkdir -p docs
gnuplot <<GNUPLOT
set terminal svg size 800,450 font "sans,13" background "white"
set output "docs/gains.svg"
set datafile separator ","
set title "White-balance gains of the colour-temperature setting (largest gain 1)"
set xlabel "colour-temperature setting"
set ylabel "gain"
set xrange [0:12000]
set yrange [0.6:1.02]
set xtics 1000
set grid
set key bottom right
plot "${data}" using 1:3 skip 1 with lines linewidth 2 linecolor rgb "#c0392b" title "red", \
     "${data}" using 1:4 skip 1 with lines linewidth 2 linecolor rgb "#27ae60" title "green", \
     "${data}" using 1:5 skip 1 with lines linewidth 2 linecolor rgb "#2e6fd8" title "blue"
GNUPLOT
echo "wrote docs/gains.svg"
