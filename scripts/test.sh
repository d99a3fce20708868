#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every test suite: on Linux the release build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, the threaded tests
# under ThreadSanitizer, the whole suite under valgrind memcheck and every
# fuzz target for 30 seconds; then ARM Linux (arm64, armhf) and big-endian
# s390x, cross-built with Debian's cross compilers, with their tests under
# qemu-user; then Mirrowen.dll for Windows x64 and x86, cross-built with
# mingw-w64, with its tests under Wine.
# The release build's benchmarks run once briefly as a smoke check
# (scripts/bench.sh runs them in full).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
timings=()

fail() {
    echo "scripts/test.sh: $*" >&2
    exit 1
}

# build_preset NAME: configure and build one preset.
build_preset() {
    echo "=== $1"
    cmake --preset "$1"
    cmake --build --preset "$1" -j "${jobs}"
}

scripts/install-deps.sh cmake ninja-build g++ libgtest-dev libgmock-dev imagemagick \
    libbenchmark-dev pkg-config dpkg-dev clang libclang-rt-14-dev valgrind python3-mpmath \
    help2man file lintian abigail-tools libpng-dev libjpeg62-turbo-dev libtiff-dev \
    pngcheck libjpeg-turbo-progs systemd udev libsystemd-dev dbus-daemon python3-dbus python3-gi
# The print path: the CUPS filter's build, and a private CUPS with IPP
# Everywhere printers and the Gutenprint and hpcups drivers for its test
# (release preset).
scripts/install-deps.sh cups cups-daemon cups-ipp-utils cups-filters libcups2-dev \
    libcupsimage2-dev ghostscript poppler-utils dbus printer-driver-gutenprint \
    printer-driver-hpcups
for preset in release sanitize tsan valgrind; do
    start=$SECONDS
    build_preset "${preset}"
    ctest --preset "${preset}" -j "${jobs}"
    if [ "${preset}" = release ]; then
        build/release/bench/mirrowen_bench --benchmark_min_time=0.01 --benchmark_min_warmup_time=0.01
        build/release/bench/mirrowen_filter_bench --benchmark_min_time=0.01 --benchmark_min_warmup_time=0.01
    fi
    timings+=("${preset}: $((SECONDS - start)) s")
done

start=$SECONDS
echo "=== fuzz"
scripts/fuzz.sh 30
timings+=("fuzz: $((SECONDS - start)) s")

# ARM and big-endian Linux: the cross compilers, qemu-user for the tests,
# GoogleTest's sources to build for the targets and, for arm64 and armhf,
# the target's C and C++ runtimes and the -dev packages of the image formats,
# CUPS, Google Benchmark and libsystemd as multiarch packages beside the build
# machine's (the formats, the CUPS filter, the benchmarks, the night light's
# D-Bus and the packages' dependencies; s390x goes without them).
scripts/install-deps.sh g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu \
    qemu-user googletest
for arch in arm64 armhf; do
    scripts/install-deps.sh libc6:${arch} libstdc++6:${arch} libcups2-dev:${arch} \
        libcupsimage2-dev:${arch} libpng-dev:${arch} libjpeg62-turbo-dev:${arch} \
        libtiff-dev:${arch} libbenchmark-dev:${arch} libsystemd-dev:${arch}
done
for preset in linux-arm64 linux-armhf linux-s390x; do
    start=$SECONDS
    build_preset "${preset}"
    ctest --preset "${preset}" -j "${jobs}"
    if [ "${preset}" = linux-arm64 ]; then
        # The benchmarks run on ARM; their figures under qemu mean nothing.
        qemu-aarch64 -L / build/linux-arm64/bench/mirrowen_bench \
            --benchmark_min_time=0.01 --benchmark_min_warmup_time=0.01 >/dev/null
    fi
    timings+=("${preset}: $((SECONDS - start)) s")
done

# Windows: the cross compilers (with POSIX threads), GoogleTest's sources to
# build for them, Wine for 64-bit and 32-bit programs, and llvm-dlltool,
# clang, clang-cl and lld-link for the import library in Microsoft's format
# and the hosts that link against it.
scripts/install-deps.sh mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
    googletest wine wine64 wine32:i386 llvm clang clang-tools lld

# A fresh Wine prefix for this run (the one that the windows-* test presets
# name) and one wineserver kept up for all the short test processes. Wine's
# background programs start here, before CTest, so none of them holds a
# test's output open.
export WINEPREFIX="${PWD}/build/wineprefix"
export WINEDEBUG=-all
start=$SECONDS
# A wineserver of an earlier run would keep the old prefix alive.
wineserver -k </dev/null >/dev/null 2>&1 && wineserver -w </dev/null >/dev/null 2>&1 || true
rm -rf "${WINEPREFIX}"
mkdir -p "${WINEPREFIX}"
wineserver -p </dev/null >/dev/null 2>&1 ||
    fail "Wine cannot run on this machine: wineserver does not start."
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot -i </dev/null >/dev/null 2>&1 ||
    fail "Wine cannot run on this machine: wineboot cannot make a prefix in ${WINEPREFIX}."
# A service that the tests start through Wine's service manager gets 60 s,
# not 10, to answer it: on a loaded machine a fresh prefix's first services
# take longer. Wine's services.exe reads the value (a text) when it starts,
# so the prefix's programs start again afterwards.
wine reg add 'HKLM\System\CurrentControlSet\Control' /v ServicesPipeTimeout /t REG_SZ \
    /d 60000 /f </dev/null >/dev/null 2>&1 ||
    fail "Wine cannot run on this machine: its registry cannot be written."
wineserver -k </dev/null >/dev/null 2>&1 || true
wineserver -w </dev/null >/dev/null 2>&1 || true
wineserver -p </dev/null >/dev/null 2>&1 ||
    fail "Wine cannot run on this machine: wineserver does not start again."
wine wineboot </dev/null >/dev/null 2>&1 || true
timings+=("Wine prefix: $((SECONDS - start)) s")

for arch in x64 x86; do
    preset="windows-${arch}"
    start=$SECONDS
    build_preset "${preset}"
    # A plain answer when Wine cannot run programs of this word size, rather
    # than every test failing.
    wine "build/${preset}/bin/golden_tests.exe" --gtest_list_tests </dev/null >/dev/null 2>&1 ||
        fail "Wine cannot run ${arch} Windows programs on this machine (x86 needs wine32:i386)."
    ctest --preset "${preset}" -j "${jobs}"
    timings+=("${preset}: $((SECONDS - start)) s")
done

printf '%s\n' "=== times" "${timings[@]}"
