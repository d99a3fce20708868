# SPDX-License-Identifier: MIT
# Makes the platform's package with CPack, unpacks it and checks that it
# carries the files named, and a mirrowen.pc naming the prefix expected.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DGENERATOR=DEB|ZIP "-DFILES=a;b"
#       -DPC_PREFIX=... -P package_test.cmake

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_CPACK_COMMAND} -G ${GENERATOR} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(GLOB package ${WORK_DIR}/*.deb ${WORK_DIR}/*.zip)
list(LENGTH package count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${WORK_DIR}, found: ${package}")
endif()

set(unpacked ${WORK_DIR}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
if(GENERATOR STREQUAL "DEB")
    find_program(DPKG_DEB dpkg-deb REQUIRED)
    run(${DPKG_DEB} --extract ${package} ${unpacked})
    run(${DPKG_DEB} --field ${package} Package Version Depends)
    message(STATUS "${package}:\n${run_output}")
    set(root ${unpacked})
else()
    file(ARCHIVE_EXTRACT INPUT ${package} DESTINATION ${unpacked})
    # A zip holds one folder named like the package.
    get_filename_component(name ${package} NAME_WLE)
    set(root ${unpacked}/${name})
    message(STATUS "${package}")
endif()

foreach(path ${FILES})
    if(NOT EXISTS ${root}/${path})
        file(GLOB_RECURSE found RELATIVE ${root} ${root}/*)
        message(FATAL_ERROR "${path} is not in ${package}; it holds:\n${found}")
    endif()
endforeach()

file(GLOB_RECURSE pc_file ${root}/*/mirrowen.pc)
file(STRINGS "${pc_file}" prefix_line REGEX "^prefix=")
if(NOT prefix_line STREQUAL "prefix=${PC_PREFIX}")
    message(FATAL_ERROR "mirrowen.pc in the package says ${prefix_line}, not prefix=${PC_PREFIX}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
