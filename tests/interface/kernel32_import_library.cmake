# SPDX-License-Identifier: MIT
# mirrowen_kernel32_import_library(DLLTOOL TRIPLE OUTPUT): writes OUTPUT, an
# import library in Microsoft's format for the three kernel32 functions that
# the freestanding consumer (msvc_consumer.c) calls, made with llvm-dlltool
# as Mirrowen.lib is. On x86 (TRIPLE i686-*) the functions have their
# __stdcall names (Name@n) and are looked up undecorated (-k), as the Windows
# SDK's kernel32.lib has them.
include(${CMAKE_CURRENT_LIST_DIR}/../install/run_checked.cmake)

function(mirrowen_kernel32_import_library dlltool triple output)
    set(functions ExitProcess@4 GetStdHandle@4 WriteFile@20)
    if(triple MATCHES "^i686")
        set(machine i386)
        set(options -k)
    else()
        set(machine i386:x86-64)
        list(TRANSFORM functions REPLACE "@[0-9]+$" "")
        set(options "")
    endif()
    list(JOIN functions "\n    " exports)
    file(WRITE ${output}.def "LIBRARY kernel32.dll\nEXPORTS\n    ${exports}\n")
    run(${dlltool} -m ${machine} ${options} -d ${output}.def -l ${output})
endfunction()
