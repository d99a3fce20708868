# SPDX-License-Identifier: MIT
# Builds tests/interface/msvc_consumer.c for Microsoft's ABI with clang and
# lld-link against Mirrowen.lib (no Microsoft SDK: freestanding, with an
# import library for the three kernel32 functions it calls, made with
# llvm-dlltool as Mirrowen.lib is), and runs it under Wine beside
# Mirrowen.dll.
#
# cmake -DCLANG=... -DLLD_LINK=... -DDLLTOOL=... -DTRIPLE=x86_64-pc-windows-msvc|i686-pc-windows-msvc
#       -DSOURCE=... -DINCLUDE_DIR=... -DIMPORT_LIBRARY=.../Mirrowen.lib -DDLL=.../Mirrowen.dll
#       -DWORK_DIR=... "-DEMULATOR=wine-launcher.sh;wine" -P msvc_consumer_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../install/run_checked.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/kernel32_import_library.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

mirrowen_kernel32_import_library(${DLLTOOL} ${TRIPLE} ${WORK_DIR}/kernel32.lib)

run(${CLANG} --target=${TRIPLE} -ffreestanding -O2 -Wall -Wextra -Werror
    -I${INCLUDE_DIR} -c ${SOURCE} -o ${WORK_DIR}/msvc_consumer.obj)
run(${LLD_LINK} -nologo -nodefaultlib -entry:ConsumerMain -subsystem:console
    -out:${WORK_DIR}/msvc_consumer.exe
    ${WORK_DIR}/msvc_consumer.obj ${IMPORT_LIBRARY} ${WORK_DIR}/kernel32.lib)
file(COPY ${DLL} DESTINATION ${WORK_DIR})

run(${EMULATOR} ${WORK_DIR}/msvc_consumer.exe)
message(STATUS "msvc_consumer.exe (${TRIPLE}): ${run_output}")
if(NOT run_output MATCHES "^ok")
    message(FATAL_ERROR "msvc_consumer.exe printed: ${run_output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
