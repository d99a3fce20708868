# SPDX-License-Identifier: MIT
# Shared part of the Linux cross toolchain files: Debian's cross compilers of
# the target triple LINUX_TRIPLE (packages g++-TRIPLE), the target's
# libraries in its multiarch folders (/usr/lib/TRIPLE, from packages such as
# libpng-dev:arm64), and qemu-user (QEMU_LOADER: qemu-aarch64, qemu-arm,
# qemu-s390x) to run the programs that the tests build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${LINUX_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LINUX_TRIPLE}-g++)
# The multiarch folder: find_library searches lib/TRIPLE, and the install
# rules and the packages put the library there (the top CMakeLists.txt).
set(CMAKE_LIBRARY_ARCHITECTURE ${LINUX_TRIPLE})

# The cross compiler's own folder first, then the multiarch folders of the
# build machine; programs of the build machine only.
set(CMAKE_FIND_ROOT_PATH /usr/${LINUX_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(MIRROWEN_QEMU NAMES ${QEMU_LOADER} NO_CACHE)
    if(MIRROWEN_QEMU)
        # With the target's C library installed as a multiarch package
        # (libc6:arm64), its loader and libraries are the build machine's own
        # folders: -L / takes them all from there. Mixing the cross
        # compiler's loader (/usr/TRIPLE) with the multiarch libc.so.6 makes
        # threaded programs spin. Without it, the cross compiler's folder.
        if(EXISTS /lib/${LINUX_TRIPLE}/libc.so.6)
            set(CMAKE_CROSSCOMPILING_EMULATOR ${MIRROWEN_QEMU} -L /)
        else()
            set(CMAKE_CROSSCOMPILING_EMULATOR ${MIRROWEN_QEMU} -L /usr/${LINUX_TRIPLE})
        endif()
    endif()
endif()
