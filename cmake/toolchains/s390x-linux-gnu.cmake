# SPDX-License-Identifier: MIT
# 64-bit IBM Z Linux (Debian s390x), the big-endian platform, with Debian's
# cross compilers; the tests run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(LINUX_TRIPLE s390x-linux-gnu)
set(QEMU_LOADER qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
