# SPDX-License-Identifier: MIT
# 32-bit ARM Linux with hardware floating point (Debian armhf: ARMv7-A, VFPv3,
# NEON optional) with Debian's cross compilers; the tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(LINUX_TRIPLE arm-linux-gnueabihf)
set(QEMU_LOADER qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
