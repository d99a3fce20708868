# SPDX-License-Identifier: MIT
# CPack: on Linux the Debian packages libmirrowen1, libmirrowen-dev and
# mirrowen (packaging/debian/DebianPackages.cmake), on Windows one zip per
# architecture with every component in it.
set(CPACK_PACKAGE_NAME mirrowen)
set(CPACK_PACKAGE_VENDOR "The Mirrowen authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# No summary (CPack would take the project's description): CPack puts a
# summary in front of every Debian package's own description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(MIRROWEN_ARCHITECTURE x64)
    else()
        set(MIRROWEN_ARCHITECTURE x86)
    endif()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "Mirrowen-${PROJECT_VERSION}-windows-${MIRROWEN_ARCHITECTURE}")
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    include(${CMAKE_CURRENT_LIST_DIR}/debian/DebianPackages.cmake)
endif()

# Packages carry stripped binaries.
set(CPACK_STRIP_FILES ON)

include(CPack)
