# SPDX-License-Identifier: MIT
# mirrowen_internal_library(NAME ROOT DIR SOURCES...): a static library of
# this project's own, never installed: position-independent (the shared
# library links some of them), symbols hidden, the project's warnings on, and
# DIR as the directory its headers are named from ("settings/reg_file.h"
# below src/, "cli/formats/image.h" below the project's root).
function(mirrowen_internal_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOT" "")
    add_library(${name} STATIC ${arg_UNPARSED_ARGUMENTS})
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${arg_ROOT}>)
    target_link_libraries(${name} PRIVATE mirrowen_warnings)
endfunction()
