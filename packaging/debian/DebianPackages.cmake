# SPDX-License-Identifier: MIT
# CPack's Debian packages, one per install component (packaging/install.cmake):
#   libmirrowen1     library       the shared library, with its shlibs,
#                                  symbols and ldconfig trigger
#   libmirrowen-dev  development   header, .so link, CMake package, mirrowen.pc
#   mirrowen         command       the command, its manual pages, the CUPS filter
# each with the copyright file, the Debian changelog and a lintian override
# file in its own /usr/share. The version's Debian revision and the
# maintainer come from the latest entry of packaging/debian/changelog.
include(${PROJECT_SOURCE_DIR}/cmake/MirrowenCopyright.cmake)
set(mirrowen_debian_dir ${CMAKE_CURRENT_LIST_DIR})
set(mirrowen_debian_out ${PROJECT_BINARY_DIR}/debian)

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(WARNING "The Debian packages install under /usr, but this build is configured "
        "for ${CMAKE_INSTALL_PREFIX} (library directory ${CMAKE_INSTALL_LIBDIR}): configure "
        "with -DCMAKE_INSTALL_PREFIX=/usr, as the presets do, to package it.")
endif()

# The latest changelog entry: "mirrowen (VERSION-REVISION) ..." and its
# trailer " -- NAME <ADDRESS>  DATE".
set(mirrowen_changelog ${mirrowen_debian_dir}/changelog)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${mirrowen_changelog})
file(STRINGS ${mirrowen_changelog} mirrowen_changelog_head LIMIT_COUNT 1)
file(STRINGS ${mirrowen_changelog} mirrowen_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT mirrowen_changelog_head MATCHES "^mirrowen \\(([^)-]+)-([^)]+)\\) ")
    message(FATAL_ERROR "${mirrowen_changelog}: the first line is no entry "
        "\"mirrowen (VERSION-REVISION) ...\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${mirrowen_changelog}: the latest entry is for ${CMAKE_MATCH_1}; "
        "add one for ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
if(NOT mirrowen_changelog_trailer MATCHES "^ -- ([^<]+ <[^>]+>)  ")
    message(FATAL_ERROR "${mirrowen_changelog}: no line \" -- NAME <ADDRESS>  DATE\"")
endif()
set(MIRROWEN_DEBIAN_MAINTAINER "${CMAKE_MATCH_1}")

set(MIRROWEN_DEBIAN_LIBRARY_PACKAGE libmirrowen${PROJECT_VERSION_MAJOR})
set(mirrowen_debian_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(mirrowen_debian_packages
    library ${MIRROWEN_DEBIAN_LIBRARY_PACKAGE}
    development libmirrowen-dev
    command mirrowen)

# The target's Debian architecture (arm64 for aarch64-linux-gnu), from the
# multiarch name of the target's library folder: the packages' names and
# Architecture fields, and the architecture whose libraries dpkg-shlibdeps
# looks up (library_depends.cmake). Without that name, the build machine's.
if(CMAKE_LIBRARY_ARCHITECTURE)
    find_program(MIRROWEN_DPKG_ARCHITECTURE dpkg-architecture REQUIRED)
    execute_process(
        COMMAND ${MIRROWEN_DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -q DEB_HOST_ARCH
        RESULT_VARIABLE mirrowen_status OUTPUT_VARIABLE MIRROWEN_DEBIAN_ARCHITECTURE
        ERROR_VARIABLE mirrowen_error OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
    execute_process(COMMAND dpkg --print-architecture
        RESULT_VARIABLE mirrowen_status OUTPUT_VARIABLE MIRROWEN_DEBIAN_ARCHITECTURE
        ERROR_VARIABLE mirrowen_error OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT mirrowen_status EQUAL 0 OR NOT MIRROWEN_DEBIAN_ARCHITECTURE MATCHES "^[a-z0-9-]+$")
    message(FATAL_ERROR "No Debian architecture for ${CMAKE_LIBRARY_ARCHITECTURE} "
        "(${mirrowen_status}): ${mirrowen_error}${MIRROWEN_DEBIAN_ARCHITECTURE}")
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${MIRROWEN_DEBIAN_ARCHITECTURE})
set(CPACK_MIRROWEN_DEBIAN_ARCHITECTURE ${MIRROWEN_DEBIAN_ARCHITECTURE})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MIRROWEN_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE mirrowen)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${MIRROWEN_DEBIAN_LIBRARY_PACKAGE} (= ${mirrowen_debian_version})")
# The CUPS filter converts raster, which CUPS's filters make of documents.
if(TARGET mirrowen_filter)
    set(CPACK_DEBIAN_COMMAND_PACKAGE_RECOMMENDS cups-filters)
endif()

# Descriptions: a synopsis line, then the extended description.
set(mirrowen_debian_about
    "Mirrowen makes printed colours follow a colour temperature. It turns a"
    "colour-temperature setting into red, green and blue white-balance gains"
    "(the white of a blackbody radiator seen through the CIE 1931 observer,"
    "reached from the sRGB D65 white by a Bradford adaptation) and multiplies"
    "the pixels of 24-bit blue-green-red images by them, in memory or as"
    "bitmap files. It reads the colour-follow settings of the printing host"
    "from .reg files in the XDG configuration directories."
    "")
set(mirrowen_debian_synopsis "white balance of printed images by colour temperature")
list(JOIN mirrowen_debian_about "\n" mirrowen_debian_about)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "${mirrowen_debian_synopsis} - library
${mirrowen_debian_about}
This package contains the shared library.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "${mirrowen_debian_synopsis} - development files
${mirrowen_debian_about}
This package contains what building against the library needs: the C
header mirrowen.h, the link to the shared library, a CMake package
(find_package(Mirrowen)) and a pkg-config file (mirrowen).")
set(CPACK_DEBIAN_COMMAND_DESCRIPTION "${mirrowen_debian_synopsis} - command
${mirrowen_debian_about}
This package contains the mirrowen command, which shows the settings found,
converts bitmap files, prints the gains of colour-temperature settings,
writes a colour test chart, sets up CUPS queues and publishes the ambient
light's colour temperature from a colour sensor or the desktop's night light,
with its manual pages; the CUPS filter mirrowen, which converts the raster
pages of print jobs; and the service that publishes the colour temperature,
which udev starts for a colour sensor and which is otherwise not enabled.")

# The library package's control files: its symbols and shlibs files, from
# which dpkg-shlibdeps derives the dependency of programs built against the
# library, and the ldconfig trigger in place of maintainer scripts. They sit
# in a package build tree of the library (debian/libmirrowen1/ of the build
# directory, beside debian/control, as in a Debian source tree) with a link
# to the built library, where dpkg-shlibdeps also finds them for the
# command's package.
set(mirrowen_library_tree ${mirrowen_debian_out}/${MIRROWEN_DEBIAN_LIBRARY_PACKAGE})
file(MAKE_DIRECTORY ${mirrowen_debian_out})
file(TOUCH ${mirrowen_debian_out}/control)
configure_file(${mirrowen_debian_dir}/symbols.in ${mirrowen_library_tree}/DEBIAN/symbols @ONLY)
file(CONFIGURE OUTPUT ${mirrowen_library_tree}/DEBIAN/shlibs
    CONTENT "libmirrowen ${PROJECT_VERSION_MAJOR} ${MIRROWEN_DEBIAN_LIBRARY_PACKAGE} (>= ${PROJECT_VERSION})\n")
file(CONFIGURE OUTPUT ${mirrowen_library_tree}/DEBIAN/triggers
    CONTENT "activate-noawait ldconfig\n")
set(mirrowen_library_tree_libdir ${mirrowen_library_tree}${CMAKE_INSTALL_FULL_LIBDIR})
add_custom_target(mirrowen_debian_library_tree ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${mirrowen_library_tree_libdir}
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:mirrowen>
        ${mirrowen_library_tree_libdir}/$<TARGET_SONAME_FILE_NAME:mirrowen>
    DEPENDS mirrowen
    VERBATIM)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    ${mirrowen_library_tree}/DEBIAN/symbols
    ${mirrowen_library_tree}/DEBIAN/shlibs
    ${mirrowen_library_tree}/DEBIAN/triggers)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${mirrowen_library_tree_libdir})
# CPack's dependency search comes with maintainer scripts that run ldconfig
# for a library below /usr/lib, which the trigger does instead: it is off for
# the library's package, whose dependencies dpkg-shlibdeps finds at packaging
# time (packaging/debian/library_depends.cmake) from the library in that tree.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
find_program(MIRROWEN_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
set(CPACK_MIRROWEN_DPKG_SHLIBDEPS ${MIRROWEN_DPKG_SHLIBDEPS})
set(CPACK_MIRROWEN_DEBIAN_DIR ${mirrowen_debian_out})
set(CPACK_MIRROWEN_LIBRARY
    ${mirrowen_library_tree_libdir}/libmirrowen.so.${PROJECT_VERSION_MAJOR})
set(CPACK_PROJECT_CONFIG_FILE ${mirrowen_debian_dir}/library_depends.cmake)

# The copyright file in the machine-readable format, with the terms of
# LICENSE (each line indented, a blank line as " .").
string(REPLACE "\n" ";" mirrowen_license_lines "${MIRROWEN_LICENSE_TERMS}")
set(MIRROWEN_DEBIAN_LICENSE_TEXT "")
foreach(line IN LISTS mirrowen_license_lines)
    if(line STREQUAL "")
        set(line ".")
    endif()
    string(APPEND MIRROWEN_DEBIAN_LICENSE_TEXT " ${line}\n")
endforeach()
string(REGEX REPLACE "\n$" "" MIRROWEN_DEBIAN_LICENSE_TEXT "${MIRROWEN_DEBIAN_LICENSE_TEXT}")
configure_file(${mirrowen_debian_dir}/copyright.in ${mirrowen_debian_out}/copyright @ONLY)

# changelog.Debian.gz, compressed without name and time stamp (gzip -n).
find_program(MIRROWEN_GZIP gzip REQUIRED)
execute_process(COMMAND ${MIRROWEN_GZIP} -9 -n -c ${mirrowen_changelog}
    OUTPUT_FILE ${mirrowen_debian_out}/changelog.Debian.gz
    RESULT_VARIABLE mirrowen_gzip_status)
if(NOT mirrowen_gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${mirrowen_changelog}")
endif()

# Each package's files in /usr/share. They are installed for the packages
# alone (EXCLUDE_FROM_ALL: only when their component is installed by name,
# as CPack does), not by a plain `cmake --install`.
set(mirrowen_debian_package_list ${mirrowen_debian_packages})
while(mirrowen_debian_package_list)
    list(POP_FRONT mirrowen_debian_package_list component MIRROWEN_DEBIAN_PACKAGE)
    string(TOUPPER ${component} component_upper)
    set(CPACK_DEBIAN_${component_upper}_PACKAGE_NAME ${MIRROWEN_DEBIAN_PACKAGE})
    install(FILES ${mirrowen_debian_out}/copyright ${mirrowen_debian_out}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${MIRROWEN_DEBIAN_PACKAGE}
        COMPONENT ${component} EXCLUDE_FROM_ALL)
    configure_file(${mirrowen_debian_dir}/lintian-overrides.in
        ${mirrowen_debian_out}/lintian/${MIRROWEN_DEBIAN_PACKAGE} @ONLY)
    install(FILES ${mirrowen_debian_out}/lintian/${MIRROWEN_DEBIAN_PACKAGE}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        COMPONENT ${component} EXCLUDE_FROM_ALL)
endwhile()

# Packaged binaries carry no .comment or .note sections (the compilers'
# version strings), as Debian's own strip step leaves them.
find_program(MIRROWEN_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy REQUIRED)
set(CPACK_MIRROWEN_OBJCOPY ${MIRROWEN_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${mirrowen_debian_dir}/remove_comment_sections.cmake)
