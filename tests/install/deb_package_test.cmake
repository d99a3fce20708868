# Builds the .deb with CPack and checks that it carries the library, the
# header, the command and both package descriptions under /usr.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -P deb_package_test.cmake

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(GLOB deb ${WORK_DIR}/*.deb)
list(LENGTH deb count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${WORK_DIR}, found: ${deb}")
endif()

find_program(DPKG_DEB dpkg-deb REQUIRED)
run(${DPKG_DEB} --contents ${deb})
set(contents "${run_output}")
foreach(path
        ./usr/include/mirrowen.h
        ./usr/lib/libmirrowen.so.1
        ./usr/lib/libmirrowen.so
        ./usr/bin/mirrowen
        ./usr/lib/cmake/Mirrowen/MirrowenConfig.cmake
        ./usr/lib/cmake/Mirrowen/MirrowenConfigVersion.cmake
        ./usr/lib/cmake/Mirrowen/MirrowenTargets.cmake
        ./usr/lib/pkgconfig/mirrowen.pc)
    string(FIND "${contents}" " ${path}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${path} is not in ${deb}:\n${contents}")
    endif()
endforeach()
# The pkg-config file names the prefix the package installs to.
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
run(${DPKG_DEB} --extract ${deb} ${WORK_DIR}/unpacked)
file(STRINGS ${WORK_DIR}/unpacked/usr/lib/pkgconfig/mirrowen.pc prefix_line REGEX "^prefix=")
if(NOT prefix_line STREQUAL "prefix=/usr")
    message(FATAL_ERROR "mirrowen.pc in the package says ${prefix_line}")
endif()
run(${DPKG_DEB} --field ${deb} Package Version Depends)
message(STATUS "${deb}:\n${run_output}")
file(REMOVE_RECURSE ${WORK_DIR})
