# SPDX-License-Identifier: MIT
# Unpacks the Windows zip that make_packages.cmake made and uses its CMake
# package as a Windows project would: configures CONSUMER_DIR with
# TOOLCHAIN_FILE (and OPTIONS) for Debug and Release at once (Ninja
# Multi-Config), builds both, checks that each link line names the import
# library LINKED and not NOT_LINKED, and runs each PROGRAM through EMULATOR
# (Wine) beside the zip's Mirrowen.dll. The package is found below the
# unpacked folder as a prefix (CMAKE_PREFIX_PATH), or with NAME_PACKAGE_DIR
# in its own folder (Mirrowen_DIR), for toolchains that search below their
# own root alone. With DLLTOOL and TRIPLE the consumer is freestanding and
# gets a kernel32 import library as KERNEL32_LIBRARY.
#
# cmake -DPACKAGE=....zip -DWORK_DIR=... -DCONSUMER_DIR=... -DTOOLCHAIN_FILE=...
#       "-DOPTIONS=-DX=1;..." [-DNAME_PACKAGE_DIR=ON] -DPROGRAM=consumer
#       -DLINKED=Mirrowen.lib -DNOT_LINKED=libMirrowen.dll.a
#       "-DEMULATOR=wine-launcher.sh;wine" [-DDLLTOOL=... -DTRIPLE=x86_64-pc-windows-msvc]
#       -P cmake_consumer_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run_checked.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../interface/kernel32_import_library.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(ARCHIVE_EXTRACT INPUT ${PACKAGE} DESTINATION ${WORK_DIR}/unpacked)
# A zip holds one folder named like the package.
get_filename_component(name ${PACKAGE} NAME_WLE)
set(root ${WORK_DIR}/unpacked/${name})

set(options ${OPTIONS})
if(NAME_PACKAGE_DIR)
    list(APPEND options -DMirrowen_DIR=${root}/lib/cmake/Mirrowen)
else()
    list(APPEND options -DCMAKE_PREFIX_PATH=${root})
endif()
if(DLLTOOL)
    mirrowen_kernel32_import_library(${DLLTOOL} ${TRIPLE} ${WORK_DIR}/kernel32.lib)
    list(APPEND options -DKERNEL32_LIBRARY=${WORK_DIR}/kernel32.lib)
endif()
set(build ${WORK_DIR}/build)
# Ninja Multi-Config's configurations include Debug and Release.
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${build} -G "Ninja Multi-Config"
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} ${options})
foreach(config Debug Release)
    run(${CMAKE_COMMAND} --build ${build} --config ${config} --verbose)
    string(REGEX MATCHALL "[^ \n]*Mirrowen[^ \n]*\\.(lib|a)" linked "${run_output}")
    list(TRANSFORM linked REPLACE "^.*/" "")
    if(NOT LINKED IN_LIST linked OR NOT_LINKED IN_LIST linked)
        message(FATAL_ERROR "${config}: the link names ${linked}, not ${LINKED}:\n${run_output}")
    endif()
    file(COPY ${root}/bin/Mirrowen.dll DESTINATION ${build}/${config})
    run(${EMULATOR} ${build}/${config}/${PROGRAM}.exe)
    string(STRIP "${run_output}" said)
    message(STATUS "${config} ${PROGRAM}.exe, linked with ${LINKED}: ${said}")
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
