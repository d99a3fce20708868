# SPDX-License-Identifier: MIT
# clang-cl and lld-link for Microsoft's ABI, as a host built with Microsoft's
# toolchain is, but without the Windows SDK or a C runtime (the consumer
# brings its own entry point and kernel32 import library). Set on the command
# line: MSVC_TRIPLE (x86_64-pc-windows-msvc or i686-pc-windows-msvc),
# CLANG_CL, LLD_LINK, LLVM_RC and LLVM_MT.
set(CMAKE_SYSTEM_NAME Windows)
if(MSVC_TRIPLE MATCHES "^x86_64")
    set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
    set(CMAKE_SYSTEM_PROCESSOR X86)
endif()
set(CMAKE_C_COMPILER ${CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${MSVC_TRIPLE})
set(CMAKE_LINKER ${LLD_LINK})
set(CMAKE_RC_COMPILER ${LLVM_RC})
set(CMAKE_MT ${LLVM_MT})
# Without the SDK's libraries no program links before the project's own, so
# CMake's checks compile without linking.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MSVC_TRIPLE CLANG_CL LLD_LINK LLVM_RC LLVM_MT)
