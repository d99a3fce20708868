# SPDX-License-Identifier: MIT
# Compares the built shared library's interface with the committed baseline
# of its architecture (packaging/abi/TRIPLE/libmirrowen.abi, written by the
# target mirrowen_abi_baseline) and fails on any change to it other than
# added functions: removed or changed functions and any change to the types
# they take (a field of BmpBuffer, say). A library whose SONAME differs from the baseline's has
# had its SOVERSION raised, which allows such changes; then the differences
# are only shown, and a new baseline is due.
#
# The baseline keeps full source locations: abidiff tells the interface's
# types from private ones by the header they are declared in (--headers-dir),
# and a baseline written without locations (--no-show-locs, --short-locs)
# would let changes to them pass unseen.
#
# cmake -DABIDIFF=... -DBASELINE=... -DLIBRARY=... -DSONAME=... -DHEADERS=...
#       -P abi_check.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS ${BASELINE})
    message(FATAL_ERROR "no ABI baseline ${BASELINE}: write one with the target mirrowen_abi_baseline")
endif()
file(STRINGS ${BASELINE} corpus REGEX "<abi-corpus " LIMIT_COUNT 1)
if(NOT corpus MATCHES "soname='([^']+)'")
    message(FATAL_ERROR "${BASELINE} names no SONAME")
endif()
set(baseline_soname ${CMAKE_MATCH_1})

# --no-added-syms: functions added to the interface are compatible.
execute_process(
    COMMAND ${ABIDIFF} --no-added-syms --headers-dir1 ${HEADERS} --headers-dir2 ${HEADERS}
        ${BASELINE} ${LIBRARY}
    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
# abidiff's exit status is a bit set: 1 error, 2 usage error, 4 an ABI
# change, 8 an incompatible one.
if(NOT status MATCHES "^[0-9]+$" OR status GREATER 15)
    message(FATAL_ERROR "abidiff did not run (${status}): ${errors}")
endif()
math(EXPR failed_to_run "${status} & 3")
if(failed_to_run)
    message(FATAL_ERROR "abidiff failed (${status}):\n${errors}${report}")
endif()
if(NOT baseline_soname STREQUAL SONAME)
    message(STATUS "SONAME ${SONAME}, the baseline's ${baseline_soname}: the SOVERSION was "
        "raised, so the interface may change. Write a new baseline with the target "
        "mirrowen_abi_baseline. Changes since the old one:\n${report}")
elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "The interface of ${SONAME} changed incompatibly since the baseline "
        "${BASELINE}. Keep it as it was, or raise the SOVERSION (MIRROWEN_VERSION_MAJOR in "
        "include/mirrowen.h) and write a new baseline:\n${report}")
else()
    message(STATUS "The interface of ${SONAME} is the baseline's or a compatible extension of it.\n${report}")
endif()
