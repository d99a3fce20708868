# SPDX-License-Identifier: MIT
# Writes one gzipped manual page of the mirrowen command with help2man, from
# what the built command prints:
#   mirrowen(1)          from `mirrowen --help`, naming the pages below;
#   mirrowen-NAME(1)     from `mirrowen NAME --help`, for SUBCOMMAND NAME
#                        (mirrowen-settings-set(1) from `mirrowen settings set
#                        --help`).
#
# cmake -DPROGRAM=... -DVERSION=... [-DSUBCOMMAND=NAME] "-DSUBCOMMANDS=a;b"
#       -DHELP2MAN=... -DGZIP=... -DOUTPUT=page.1.gz -P help2man_page.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/mirrowen_help.cmake)

mirrowen_help_commands(${PROGRAM} listed summary)
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})

if(SUBCOMMAND)
    if(NOT SUBCOMMAND IN_LIST listed)
        message(FATAL_ERROR "mirrowen --help lists no command ${SUBCOMMAND} (it lists: ${listed})")
    endif()
    set(name "mirrowen-${SUBCOMMAND}")
    set(what "${MIRROWEN_HELP_${SUBCOMMAND}}")
    set(help_option "${MIRROWEN_HELP_WORDS_${SUBCOMMAND}} --help")
    set(see_also ".BR mirrowen (1)")
else()
    set(name "mirrowen")
    string(REGEX REPLACE "\\.$" "" what "${summary}")
    set(help_option "--help")
    set(see_also "")
    foreach(sub IN LISTS SUBCOMMANDS)
        if(see_also)
            string(APPEND see_also ",\n")
        endif()
        string(APPEND see_also ".BR mirrowen-${sub} (1)")
    endforeach()
endif()
# A summary starts in lower case after the page's name, as in "ls - list
# directory contents".
string(SUBSTRING "${what}" 0 1 first)
string(SUBSTRING "${what}" 1 -1 rest)
string(TOLOWER "${first}" first)

set(include_file ${page}.h2m)
file(WRITE ${include_file} "[NAME]\n${name} \\- ${first}${rest}\n\n[SEE ALSO]\n${see_also}\n")
execute_process(
    COMMAND ${HELP2MAN} --no-info --section=1 --include=${include_file}
        "--help-option=${help_option}" "--version-string=mirrowen ${VERSION}"
        --output=${page} ${PROGRAM}
    RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${name} (${status}): ${error}")
endif()
# gzip -n: no name or time stamp in the file, so a rebuild gives the same bytes.
execute_process(COMMAND ${GZIP} -9 -n -c ${page} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${page}")
endif()
