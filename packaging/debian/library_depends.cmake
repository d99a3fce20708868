# SPDX-License-Identifier: MIT
# CPack project configuration, read when the packages are made: the
# dependencies of the library's package, as dpkg-shlibdeps finds them for the
# built library (CPACK_MIRROWEN_LIBRARY, in the package build tree below
# CPACK_MIRROWEN_DEBIAN_DIR).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
# dpkg-shlibdeps, here and in CPack for the command's package, looks for the
# libraries of DEB_HOST_ARCH (the build machine's when unset), as in a cross
# build of a Debian source package.
set(ENV{DEB_HOST_ARCH} ${CPACK_MIRROWEN_DEBIAN_ARCHITECTURE})
get_filename_component(mirrowen_build_dir ${CPACK_MIRROWEN_DEBIAN_DIR} DIRECTORY)
execute_process(
    COMMAND ${CPACK_MIRROWEN_DPKG_SHLIBDEPS} -O ${CPACK_MIRROWEN_LIBRARY}
    WORKING_DIRECTORY ${mirrowen_build_dir}
    RESULT_VARIABLE mirrowen_status
    OUTPUT_VARIABLE mirrowen_substvars
    ERROR_VARIABLE mirrowen_error
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT mirrowen_status EQUAL 0 OR NOT mirrowen_substvars MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${CPACK_MIRROWEN_LIBRARY} "
        "(${mirrowen_status}): ${mirrowen_error}${mirrowen_substvars}")
endif()
set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
