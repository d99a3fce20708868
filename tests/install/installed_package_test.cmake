# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix, then uses the installed copy as
# another project would: the consumer project through find_package, the
# same source through pkg-config, and the installed command.
#
# cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -DGENERATOR=...
#       -DC_COMPILER=... -DC_FLAGS=... -DLINKER_FLAGS=... -P installed_package_test.cmake

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# find_package(Mirrowen CONFIG) and Mirrowen::mirrowen.
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/consumer)
message(STATUS "find_package consumer: ${run_output}")

# pkg-config, from the installed mirrowen.pc alone.
find_program(PKG_CONFIG pkg-config REQUIRED)
file(GLOB pc_file ${prefix}/*/pkgconfig/mirrowen.pc ${prefix}/*/*/pkgconfig/mirrowen.pc)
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
run(${C_COMPILER} ${c_flags} ${CONSUMER_DIR}/consumer.c ${pc_args} -o ${WORK_DIR}/pc_consumer)
run(${PKG_CONFIG} --variable=libdir mirrowen)
string(STRIP "${run_output}" libdir)
set(ENV{LD_LIBRARY_PATH} ${libdir})
run(${WORK_DIR}/pc_consumer)
message(STATUS "pkg-config consumer: ${run_output}")
unset(ENV{LD_LIBRARY_PATH})

# The installed command finds the installed library by itself.
run(${prefix}/bin/mirrowen gains --cct 5000 --csv)
if(NOT run_output MATCHES "5000,6744,0\\.979")
    message(FATAL_ERROR "installed mirrowen printed: ${run_output}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
