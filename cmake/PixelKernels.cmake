# SPDX-License-Identifier: MIT
# mirrowen_pixel_kernel_names(VAR): the names of the pixel kernels, read from
# their one table in src/convert/kernels/pixel_kernels.h, whose entries stand
# one per line as {PixelKernel::kName, "name"}. Configuring runs again when
# the table changes.
function(mirrowen_pixel_kernel_names out)
    set(table ${PROJECT_SOURCE_DIR}/src/convert/kernels/pixel_kernels.h)
    file(STRINGS ${table} entries REGEX "^ *{PixelKernel::k[A-Za-z0-9]+, \"[a-z0-9]+\"},")
    set(names)
    foreach(entry IN LISTS entries)
        string(REGEX MATCH "\"([a-z0-9]+)\"" _ "${entry}")
        list(APPEND names ${CMAKE_MATCH_1})
    endforeach()
    if(NOT names)
        message(FATAL_ERROR "No pixel kernel names found in ${table}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    set(${out} ${names} PARENT_SCOPE)
endfunction()
