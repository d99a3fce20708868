# SPDX-License-Identifier: MIT
# Floating-point rules and hardening for everything built here, and the
# project's warnings on an interface target of their own.
#
# The colour model must give the same bits on every platform: no fused
# multiply-add, no excess precision (SSE2 arithmetic on 32-bit x86), no
# fast-math reassociation. These apply to every target, GoogleTest built from
# source included, since tests compute expected values with the same rules.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-ffp-contract=off -fno-fast-math)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
        add_compile_options(-msse2 -mfpmath=sse)
    endif()
elseif(MSVC)
    add_compile_options(/fp:precise)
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

# The project's own warnings, for the project's own targets only (linked
# privately by each of them; GoogleTest keeps its own).
add_library(mirrowen_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(mirrowen_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
        $<$<BOOL:${MIRROWEN_WARNINGS_AS_ERRORS}>:-Werror>)
elseif(MSVC)
    target_compile_options(mirrowen_warnings INTERFACE /W4
        $<$<BOOL:${MIRROWEN_WARNINGS_AS_ERRORS}>:/WX>)
endif()
