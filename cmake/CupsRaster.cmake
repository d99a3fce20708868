# SPDX-License-Identifier: MIT
# CUPS (Cups::Cups: mirrowen printer) and its raster interface, libcupsimage
# with <cups/raster.h> (Mirrowen::CupsImage: the CUPS filter), outside
# Windows where they are found. Debian: libcups2-dev and libcupsimage2-dev.
if(WIN32)
    return()
endif()
find_package(Cups QUIET)
if(NOT TARGET Cups::Cups)
    message(STATUS "CUPS not found (Debian: libcups2-dev): no CUPS filter and no "
        "mirrowen printer")
    return()
endif()
find_library(MIRROWEN_CUPSIMAGE_LIBRARY cupsimage)
find_path(MIRROWEN_CUPS_RASTER_INCLUDE_DIR cups/raster.h)
if(MIRROWEN_CUPSIMAGE_LIBRARY AND MIRROWEN_CUPS_RASTER_INCLUDE_DIR)
    add_library(Mirrowen::CupsImage UNKNOWN IMPORTED)
    set_target_properties(Mirrowen::CupsImage PROPERTIES
        IMPORTED_LOCATION ${MIRROWEN_CUPSIMAGE_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${MIRROWEN_CUPS_RASTER_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES Cups::Cups)
else()
    message(STATUS "The CUPS raster interface not found (Debian: libcupsimage2-dev): "
        "no CUPS filter")
endif()
