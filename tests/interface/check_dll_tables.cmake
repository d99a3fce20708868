# SPDX-License-Identifier: MIT
# Fails unless the DLL's export table names exactly the EXPECTED functions (a
# semicolon-separated list), undecorated, and its import table names only
# DLLs that come with Windows: the GCC runtime must be linked in, not needed
# beside Mirrowen.dll.
cmake_minimum_required(VERSION 3.25)
execute_process(
    COMMAND ${OBJDUMP} -p ${LIBRARY}
    OUTPUT_VARIABLE headers
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${headers}")

# Exports: the lines "[   0] Name" after "[Ordinal/Name Pointer] Table".
# Imports: "DLL Name: NAME.dll".
set(exports "")
set(imports "")
set(in_names FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
        set(in_names TRUE)
    elseif(in_names AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
        list(APPEND exports "${CMAKE_MATCH_1}")
    elseif(in_names AND line MATCHES "^[ \t]*$")
        set(in_names FALSE)
    elseif(line MATCHES "^[ \t]*DLL Name: (.+)$")
        string(TOLOWER "${CMAKE_MATCH_1}" dll)
        list(APPEND imports "${dll}")
    endif()
endforeach()

list(SORT exports)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT exports STREQUAL expected)
    message(FATAL_ERROR "exports: ${exports}\nexpected: ${expected}")
endif()

# System DLLs: the Windows API sets and the C runtime (msvcrt, or the
# Universal CRT's ucrtbase and api-ms-win-crt-* with a UCRT toolchain).
set(system_dlls kernel32.dll advapi32.dll msvcrt.dll ucrtbase.dll)
if(NOT imports)
    message(FATAL_ERROR "no import table found in ${LIBRARY}")
endif()
foreach(dll IN LISTS imports)
    if(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-crt-.*\\.dll$")
        message(FATAL_ERROR "imports ${dll}, which is no system DLL (imports: ${imports})")
    endif()
endforeach()
message(STATUS "exports exactly: ${exports}; imports: ${imports}")
