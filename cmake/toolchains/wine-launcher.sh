#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine for CTest: wine-launcher.sh LOADER
# PROGRAM [ARGS...]. Under heavy load Wine now and then fails to start a
# program at all: it exits at once with an error and prints nothing, or
# hangs before the program's first line. Only then is the program started
# again, up to three times in all. A program that printed anything has run,
# and its result stands, pass or fail.
set -u
loader=$1
shift

# Seconds that a program may stay silent before it counts as never started.
# Every test program prints its first line at once.
silent_limit=${MIRROWEN_WINE_SILENT_LIMIT:-30}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wine-launcher.XXXXXX") || exit 125
trap 'rm -rf "$scratch"' EXIT

status=0
for try in 1 2 3; do
    : >"$scratch/out"
    : >"$scratch/err"
    "$loader" "$@" >"$scratch/out" 2>"$scratch/err" &
    pid=$!
    waited=0
    hung=false
    while kill -0 "$pid" 2>/dev/null; do
        if [ ! -s "$scratch/out" ] && [ ! -s "$scratch/err" ] && [ "$waited" -ge $((silent_limit * 10)) ]; then
            hung=true
            kill -KILL "$pid" 2>/dev/null
            break
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    wait "$pid"
    status=$?
    if [ -s "$scratch/out" ] || [ -s "$scratch/err" ]; then
        break
    fi
    if [ "$hung" = false ] && [ "$status" -eq 0 ]; then
        break
    fi
    echo "wine-launcher: $1 did not start under Wine (try $try of 3)" >&2
done
cat "$scratch/out"
cat "$scratch/err" >&2
exit "$status"
