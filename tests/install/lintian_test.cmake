# SPDX-License-Identifier: MIT
# Runs lintian over the Debian packages that make_packages.cmake made and
# fails on any error (E:) or warning (W:); informational tags may stay. Tags
# that the packages override in their own override files count as
# overridden, as lintian itself has it.
#
# cmake -DPACKAGE_DIR=... -P lintian_test.cmake
cmake_minimum_required(VERSION 3.25)
find_program(LINTIAN lintian REQUIRED)

file(GLOB packages ${PACKAGE_DIR}/*.deb)
if(NOT packages)
    message(FATAL_ERROR "no .deb packages in ${PACKAGE_DIR}")
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error,warning ${packages}
    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]+" failures "${report}")
if(failures OR NOT status EQUAL 0)
    message(FATAL_ERROR "lintian (exit ${status}) reports errors or warnings:\n${report}\n${errors}")
endif()
message(STATUS "lintian over ${packages}: no errors or warnings\n${report}")
