# SPDX-License-Identifier: MIT
# Shared part of the mingw-w64 toolchain files: the cross compilers of the
# target triple MINGW_TRIPLE, and Wine to run the Windows programs that the
# tests build (WINE_LOADER: the Wine loader of the target's word size).
set(CMAKE_SYSTEM_NAME Windows)

# The compilers with POSIX threads: their C++ library has std::mutex and
# std::thread, which GoogleTest needs (the win32-thread ones of GCC 12 lack
# them). The library starts no threads; winpthread is linked in statically.
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # Debian keeps the loaders of both word sizes in /usr/lib/wine.
    find_program(MIRROWEN_WINE NAMES ${WINE_LOADER} PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CACHE)
    if(NOT MIRROWEN_WINE)
        find_program(MIRROWEN_WINE NAMES ${WINE_LOADER} NO_CACHE)
    endif()
    if(MIRROWEN_WINE)
        # Through the launcher, which starts a program again only when Wine
        # failed to start it.
        set(CMAKE_CROSSCOMPILING_EMULATOR
            ${CMAKE_CURRENT_LIST_DIR}/wine-launcher.sh ${MIRROWEN_WINE})
    endif()
endif()
