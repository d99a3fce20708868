# SPDX-License-Identifier: MIT
# mirrowen_help_commands(PROGRAM NAMES_VAR SUMMARY_VAR): runs `PROGRAM --help`
# and reads what the command says of itself: the subcommands listed under
# "Commands:" (NAMES_VAR, in their order, a nested one such as "settings set"
# named settings-set; each one's line in MIRROWEN_HELP_<name> and its words
# in MIRROWEN_HELP_WORDS_<name>) and the sentence after the usage lines
# (SUMMARY_VAR).
function(mirrowen_help_commands program names_var summary_var)
    execute_process(COMMAND ${program} --help
        RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${program} --help failed (${status}): ${error}")
    endif()
    string(REPLACE "\n" ";" lines "${help}")
    set(names "")
    set(summary "")
    set(section "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^Usage:")
            set(section usage)
        elseif(section STREQUAL "usage" AND line MATCHES "^[^ ]" AND summary STREQUAL "")
            set(summary "${line}")
        elseif(line STREQUAL "Commands:")
            set(section commands)
        elseif(section STREQUAL "commands" AND
               line MATCHES "^  ([a-z][a-z0-9-]*( [a-z][a-z0-9-]*)?)  +(.+)$")
            set(words "${CMAKE_MATCH_1}")
            set(text "${CMAKE_MATCH_3}")
            string(REPLACE " " "-" name "${words}")
            list(APPEND names ${name})
            set(MIRROWEN_HELP_${name} "${text}" PARENT_SCOPE)
            set(MIRROWEN_HELP_WORDS_${name} "${words}" PARENT_SCOPE)
        elseif(section STREQUAL "commands" AND NOT line MATCHES "^ ")
            set(section "")
        endif()
    endforeach()
    if(NOT names)
        message(FATAL_ERROR "${program} --help lists no commands:\n${help}")
    endif()
    set(${names_var} ${names} PARENT_SCOPE)
    set(${summary_var} "${summary}" PARENT_SCOPE)
endfunction()
