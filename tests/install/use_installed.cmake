# SPDX-License-Identifier: MIT
# use_installed(PREFIX WORK_DIR): uses an installed Mirrowen below PREFIX as
# another project would: the consumer project (CONSUMER_DIR) through
# find_package, the same source through pkg-config from mirrowen.pc alone,
# and the installed command, which must find the installed library by
# itself. Reads CONSUMER_DIR, GENERATOR, C_COMPILER, C_FLAGS, LINKER_FLAGS,
# and for a cross build TOOLCHAIN_FILE (the consumer's too) and EMULATOR
# (what starts the target's programs).
include(${CMAKE_CURRENT_LIST_DIR}/run_checked.cmake)

function(use_installed prefix work_dir)
    # find_package(Mirrowen CONFIG) and Mirrowen::mirrowen.
    set(toolchain "")
    if(TOOLCHAIN_FILE)
        set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE})
    endif()
    run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${work_dir}/consumer -G ${GENERATOR}
        ${toolchain} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER}
        "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
    run(${CMAKE_COMMAND} --build ${work_dir}/consumer)
    run(${EMULATOR} ${work_dir}/consumer/consumer)
    message(STATUS "find_package consumer: ${run_output}")

    # pkg-config, from the installed mirrowen.pc alone.
    find_program(PKG_CONFIG pkg-config REQUIRED)
    file(GLOB_RECURSE pc_file ${prefix}/mirrowen.pc)
    if(NOT pc_file)
        message(FATAL_ERROR "no mirrowen.pc under ${prefix}")
    endif()
    get_filename_component(pc_dir ${pc_file} DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    run(${PKG_CONFIG} --cflags --libs mirrowen)
    string(STRIP "${run_output}" pc_flags)
    message(STATUS "pkg-config --cflags --libs mirrowen: ${pc_flags}")
    if(NOT pc_flags MATCHES "-lmirrowen")
        message(FATAL_ERROR "pkg-config does not link -lmirrowen: ${pc_flags}")
    endif()
    separate_arguments(pc_args UNIX_COMMAND "${pc_flags}")
    separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS} ${LINKER_FLAGS}")
    run(${C_COMPILER} ${c_flags} ${CONSUMER_DIR}/consumer.c ${pc_args} -o ${work_dir}/pc_consumer)
    run(${PKG_CONFIG} --variable=libdir mirrowen)
    string(STRIP "${run_output}" libdir)
    set(ENV{LD_LIBRARY_PATH} ${libdir})
    run(${EMULATOR} ${work_dir}/pc_consumer)
    message(STATUS "pkg-config consumer: ${run_output}")
    unset(ENV{LD_LIBRARY_PATH})
    unset(ENV{PKG_CONFIG_PATH})

    # The installed command finds the installed library by itself.
    run(${EMULATOR} ${prefix}/bin/mirrowen gains --cct 5000 --csv)
    if(NOT run_output MATCHES "5000,6744,0\\.979")
        message(FATAL_ERROR "installed mirrowen printed: ${run_output}")
    endif()
endfunction()
