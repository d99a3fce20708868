# SPDX-License-Identifier: MIT
# The manual pages of the mirrowen command, written at build time by
# help2man from the command's own --help: mirrowen(1), and mirrowen-NAME(1)
# for each subcommand named here (a nested one as settings-set). A new
# subcommand gets its page by adding its name to this list (the package test
# checks that every command that `mirrowen --help` lists has one).
set(MIRROWEN_MAN_SUBCOMMANDS settings settings-set convert gains chart sensor)
if(TARGET mirrowen_cli_printer)
    list(APPEND MIRROWEN_MAN_SUBCOMMANDS printer)
endif()

option(MIRROWEN_MAN_PAGES "Write the command's manual pages with help2man" ON)
# help2man runs the built command: in a cross build through its emulator.
include(${PROJECT_SOURCE_DIR}/cmake/TargetEmulator.cmake)
if(NOT MIRROWEN_MAN_PAGES OR (CMAKE_CROSSCOMPILING AND NOT MIRROWEN_TARGET_EMULATOR))
    return()
endif()
mirrowen_target_program(mirrowen_man_program mirrowen_cli ${PROJECT_BINARY_DIR}/man/emulated)
find_program(MIRROWEN_HELP2MAN help2man)
find_program(MIRROWEN_GZIP gzip)
if(NOT MIRROWEN_HELP2MAN OR NOT MIRROWEN_GZIP)
    message(FATAL_ERROR "help2man and gzip write the manual pages (Debian packages help2man "
        "and gzip); configure with -DMIRROWEN_MAN_PAGES=OFF to build without them")
endif()

set(mirrowen_man_dir ${PROJECT_BINARY_DIR}/man)
set(mirrowen_man_pages "")
foreach(sub "" ${MIRROWEN_MAN_SUBCOMMANDS})
    if(sub)
        set(page ${mirrowen_man_dir}/mirrowen-${sub}.1.gz)
    else()
        set(page ${mirrowen_man_dir}/mirrowen.1.gz)
    endif()
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND}
            -DPROGRAM=${mirrowen_man_program}
            -DVERSION=${PROJECT_VERSION}
            -DSUBCOMMAND=${sub}
            "-DSUBCOMMANDS=${MIRROWEN_MAN_SUBCOMMANDS}"
            -DHELP2MAN=${MIRROWEN_HELP2MAN}
            -DGZIP=${MIRROWEN_GZIP}
            -DOUTPUT=${page}
            -P ${CMAKE_CURRENT_LIST_DIR}/help2man_page.cmake
        DEPENDS mirrowen_cli
            ${CMAKE_CURRENT_LIST_DIR}/help2man_page.cmake
            ${CMAKE_CURRENT_LIST_DIR}/mirrowen_help.cmake
        COMMENT "Writing the manual page ${page}"
        VERBATIM)
    list(APPEND mirrowen_man_pages ${page})
endforeach()
add_custom_target(mirrowen_man_pages ALL DEPENDS ${mirrowen_man_pages})
install(FILES ${mirrowen_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT command)
