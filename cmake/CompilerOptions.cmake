# SPDX-License-Identifier: MIT
# Warnings, floating-point rules and hardening for every target of this
# project.
#
# The colour model must give the same bits on every platform: no fused
# multiply-add, no excess precision (SSE2 arithmetic on 32-bit x86), no
# fast-math reassociation.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -ffp-contract=off -fno-fast-math)
    if(MIRROWEN_WARNINGS_AS_ERRORS)
        add_compile_options(-Werror)
    endif()
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
        add_compile_options(-msse2 -mfpmath=sse)
    endif()
elseif(MSVC)
    add_compile_options(/W4 /fp:precise)
    if(MIRROWEN_WARNINGS_AS_ERRORS)
        add_compile_options(/WX)
    endif()
endif()

# Linux binaries get the hardening that Debian expects of packaged programs:
# stack canaries, checked string and memory functions, and relocations made
# read-only at load. _FORTIFY_SOURCE needs an optimised build, so the
# unoptimised (debugging and sanitizer) builds leave it out.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-fstack-protector-strong
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Windows programs and Mirrowen.dll carry the GCC runtime (libgcc, libstdc++,
# winpthread) inside them, so that they depend on system DLLs alone.
if(MINGW)
    add_link_options(-static -static-libgcc -static-libstdc++)
endif()
