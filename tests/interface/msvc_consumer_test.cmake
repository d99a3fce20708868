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

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# kernel32's functions, under their x86 __stdcall names (Name@n) and looked
# up undecorated (-k), as the Windows SDK's kernel32.lib has them.
set(kernel32_functions ExitProcess@4 GetStdHandle@4 WriteFile@20)
if(TRIPLE MATCHES "^i686")
    set(machine i386)
    set(dlltool_options -k)
else()
    set(machine i386:x86-64)
    list(TRANSFORM kernel32_functions REPLACE "@[0-9]+$" "")
    set(dlltool_options "")
endif()
list(JOIN kernel32_functions "\n    " exports)
file(WRITE ${WORK_DIR}/kernel32.def "LIBRARY kernel32.dll\nEXPORTS\n    ${exports}\n")
run(${DLLTOOL} -m ${machine} ${dlltool_options} -d ${WORK_DIR}/kernel32.def
    -l ${WORK_DIR}/kernel32.lib)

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
