# SPDX-License-Identifier: MIT
# 32-bit Windows (x86) with mingw-w64; the tests run under 32-bit Wine.
# CompilerOptions.cmake selects SSE2 arithmetic for this processor.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_TRIPLE i686-w64-mingw32)
set(WINE_LOADER wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
