# SPDX-License-Identifier: MIT
# MIRROWEN_TARGET_EMULATOR: the command that starts the target's programs
# for tests and build steps that start them themselves (the command's and
# the filter's process tests, cupsfilter, help2man, the packages' tests): in
# a cross build of Linux the emulator that CTest runs the tests with
# (qemu-user), empty otherwise. Natively the valgrind preset's emulator runs
# the test programs alone, not what they start; on Windows, Wine starts a
# Windows program's own children.
include_guard(DIRECTORY)
set(MIRROWEN_TARGET_EMULATOR "")
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
    set(MIRROWEN_TARGET_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()

# mirrowen_target_program(VAR TARGET DIR): VAR names a file that runs
# TARGET's program with the arguments it is given, for callers that take one
# executable file (help2man, cupsfilter): the program itself, or with an
# emulator a shell script of the program's file name in DIR that starts the
# program through it.
function(mirrowen_target_program out target dir)
    if(NOT MIRROWEN_TARGET_EMULATOR)
        set(${out} $<TARGET_FILE:${target}> PARENT_SCOPE)
        return()
    endif()
    set(words "")
    foreach(word IN LISTS MIRROWEN_TARGET_EMULATOR ITEMS $<TARGET_FILE:${target}>)
        if(word MATCHES "'")
            message(FATAL_ERROR "A quote in the emulator's command: ${word}")
        endif()
        string(APPEND words " '${word}'")
    endforeach()
    set(script ${dir}/$<TARGET_FILE_NAME:${target}>)
    file(GENERATE OUTPUT ${script}
        CONTENT "#!/bin/sh\n# ${target} through the emulator, by CMake.\nexec${words} \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
            WORLD_READ WORLD_EXECUTE)
    set(${out} ${script} PARENT_SCOPE)
endfunction()
