# SPDX-License-Identifier: MIT
# Makes the platform's packages with CPack into WORK_DIR, as
# `cpack --config BUILD_DIR/CPackConfig.cmake` does, and checks that exactly
# the EXPECTED package files (names, a semicolon-separated list) come out.
# The tests that look into them run afterwards.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... "-DEXPECTED=a.deb;b.deb" -P make_packages.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run_checked.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(GLOB made RELATIVE ${WORK_DIR} ${WORK_DIR}/*.deb ${WORK_DIR}/*.zip)
list(SORT made)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT made STREQUAL expected)
    message(FATAL_ERROR "CPack made: ${made}\nexpected: ${expected}\n${run_output}")
endif()
message(STATUS "made: ${made}")
