# SPDX-License-Identifier: MIT
# CPack pre-build script: removes the .comment and .note sections (compiler
# version strings) from every ELF file staged for the packages, after CPack
# has stripped them, as Debian's strip step does.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK ${file})
        continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(
            COMMAND ${CPACK_MIRROWEN_OBJCOPY} --remove-section=.comment --remove-section=.note ${file}
            RESULT_VARIABLE status ERROR_VARIABLE error)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "objcopy failed on ${file}: ${error}")
        endif()
    endif()
endforeach()
