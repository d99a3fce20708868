# SPDX-License-Identifier: MIT
# CPack: a .deb on Linux, a .zip per architecture on Windows.
set(CPACK_PACKAGE_NAME mirrowen)
set(CPACK_PACKAGE_VENDOR "Mirrowen")
set(CPACK_PACKAGE_CONTACT "Mirrowen developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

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
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# Packages carry stripped binaries.
set(CPACK_STRIP_FILES ON)

include(CPack)
