# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place besides the targets, which install
# themselves beside their definitions (the shared library and the header in
# src/, the command and its manual pages in cli/command/, the CUPS filter in
# cups/): a CMake package (find_package(Mirrowen CONFIG) gives
# Mirrowen::mirrowen), the pkg-config file mirrowen.pc and, on Windows, the
# import library for Microsoft's linker, the .def file and LICENSE. Then the
# packages that CPack makes of them (cpack.cmake). Included from the top
# level, whose scope the tests of the packages share.
#
# Every rule names the component, and with it the package, that the file
# goes into:
#   library      the shared library                     (Debian: libmirrowen1)
#   development  header, the unversioned .so link, the CMake package,
#                mirrowen.pc, the import libraries      (Debian: libmirrowen-dev)
#   command      the mirrowen command, its manual pages, the CUPS filter and,
#                on Linux, mirrowen sensor's systemd units and udev rule
#                                                       (Debian: mirrowen)
include(CMakePackageConfigHelpers)

set(MIRROWEN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Mirrowen)

# The library is in the export set MirrowenTargets (src/CMakeLists.txt).
if(WIN32)
    # The module-definition file that Mirrowen.dll was linked with, beside
    # its import libraries, for linkers that make their own import library.
    get_target_property(mirrowen_def_files mirrowen SOURCES)
    list(FILTER mirrowen_def_files INCLUDE REGEX "\\.def$")
    get_filename_component(mirrowen_def_file ${mirrowen_def_files} ABSOLUTE
        BASE_DIR ${PROJECT_SOURCE_DIR}/src)
    install(FILES ${mirrowen_def_file} DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RENAME Mirrowen.def COMPONENT development)
    if(MINGW)
        include(${CMAKE_CURRENT_LIST_DIR}/windows/msvc_import_library.cmake)
    endif()
    # The zip carries the licence at its top.
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT library)
endif()

install(EXPORT MirrowenTargets
    NAMESPACE Mirrowen::
    DESTINATION ${MIRROWEN_CMAKE_DIR}
    COMPONENT development)
configure_package_config_file(
    ${CMAKE_CURRENT_LIST_DIR}/MirrowenConfig.cmake.in
    ${PROJECT_BINARY_DIR}/MirrowenConfig.cmake
    INSTALL_DESTINATION ${MIRROWEN_CMAKE_DIR})
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/MirrowenConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/MirrowenConfig.cmake
    ${PROJECT_BINARY_DIR}/MirrowenConfigVersion.cmake
    DESTINATION ${MIRROWEN_CMAKE_DIR}
    COMPONENT development)

# mirrowen.pc finds its prefix from its own place (${pcfiledir}/../.. below
# lib/pkgconfig, one level more below a multiarch lib/x86_64-linux-gnu), as
# the CMake package does: the same file serves /usr, any other prefix and an
# unpacked zip.
set(MIRROWEN_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH MIRROWEN_PC_TO_PREFIX /prefix/${MIRROWEN_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" MIRROWEN_PC_TO_PREFIX "${MIRROWEN_PC_TO_PREFIX}")
set(MIRROWEN_PC_PREFIX "\${pcfiledir}/${MIRROWEN_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/mirrowen.pc.in
    ${PROJECT_BINARY_DIR}/mirrowen.pc.configured @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/mirrowen.pc
    INPUT ${PROJECT_BINARY_DIR}/mirrowen.pc.configured)
install(FILES ${PROJECT_BINARY_DIR}/mirrowen.pc DESTINATION ${MIRROWEN_PC_DIR}
    COMPONENT development)

# mirrowen sensor as a service: its systemd units and udev rule.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    include(${CMAKE_CURRENT_LIST_DIR}/systemd/systemd.cmake)
endif()

# Packages are made of this project alone, not of one that includes it.
if(PROJECT_IS_TOP_LEVEL)
    include(${CMAKE_CURRENT_LIST_DIR}/cpack.cmake)
endif()
