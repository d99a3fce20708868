# SPDX-License-Identifier: MIT
# 64-bit ARM Linux (Debian arm64) with Debian's cross compilers; the tests run
# under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LINUX_TRIPLE aarch64-linux-gnu)
set(QEMU_LOADER qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
