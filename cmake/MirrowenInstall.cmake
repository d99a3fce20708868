# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place: the header, the shared library, the
# command, a CMake package (find_package(Mirrowen CONFIG) gives
# Mirrowen::mirrowen) and the pkg-config file mirrowen.pc.
include(CMakePackageConfigHelpers)

set(MIRROWEN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Mirrowen)

# The library and the header are installed beside their target
# (src/CMakeLists.txt), into the export set MirrowenTargets.
if(WIN32)
    # The module-definition file that Mirrowen.dll was linked with, beside
    # its import library, for linkers that make their own import library.
    get_target_property(mirrowen_def_files mirrowen SOURCES)
    list(FILTER mirrowen_def_files INCLUDE REGEX "\\.def$")
    foreach(def_file ${mirrowen_def_files})
        get_filename_component(def_file ${def_file} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR}/src)
        install(FILES ${def_file} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME Mirrowen.def)
    endforeach()
endif()
install(TARGETS mirrowen_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT MirrowenTargets
    NAMESPACE Mirrowen::
    DESTINATION ${MIRROWEN_CMAKE_DIR})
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
    DESTINATION ${MIRROWEN_CMAKE_DIR})

# mirrowen.pc names its prefix as installed: the install prefix itself, in
# effect when installing (`cmake --install --prefix`, CPack's /usr), or on
# Windows the file's own place, since a zip is unpacked anywhere.
set(MIRROWEN_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(WIN32)
    file(RELATIVE_PATH MIRROWEN_PC_TO_PREFIX
        ${CMAKE_INSTALL_PREFIX}/${MIRROWEN_PC_DIR} ${CMAKE_INSTALL_PREFIX})
    string(REGEX REPLACE "/$" "" MIRROWEN_PC_TO_PREFIX "${MIRROWEN_PC_TO_PREFIX}")
    set(MIRROWEN_PC_PREFIX "\${pcfiledir}/${MIRROWEN_PC_TO_PREFIX}")
else()
    set(MIRROWEN_PC_PREFIX "@MIRROWEN_INSTALLED_PREFIX@")  # filled in when installing
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/mirrowen.pc.in
    ${PROJECT_BINARY_DIR}/mirrowen.pc.configured @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/mirrowen.pc.install
    INPUT ${PROJECT_BINARY_DIR}/mirrowen.pc.configured)
# Written straight to its place, so that installs running side by side
# (CPack's and another prefix) share no file.
install(CODE "
    set(MIRROWEN_INSTALLED_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(pc_file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MIRROWEN_PC_DIR}/mirrowen.pc\")
    message(STATUS \"Installing: \${pc_file}\")
    configure_file(\"${PROJECT_BINARY_DIR}/mirrowen.pc.install\" \"\${pc_file}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc_file}\")
")
