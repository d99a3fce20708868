# SPDX-License-Identifier: MIT
# Fails unless the shared library defines exactly the EXPECTED dynamic symbols
# (a semicolon-separated list), so no internal name leaks out of it.
execute_process(
    COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
    OUTPUT_VARIABLE symbols
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(found "")
foreach(line IN LISTS lines)
    # posix format: "name type value size"; code and data symbols only.
    if(line MATCHES "^([^ ]+) [TtDdBbRrVvWwi] ")
        list(APPEND found "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(SORT found)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exported symbols: ${found}\nexpected: ${expected}")
endif()
message(STATUS "exported exactly: ${found}")
