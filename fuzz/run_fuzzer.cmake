# SPDX-License-Identifier: MIT
# Runs one libFuzzer target for $ENV{MIRROWEN_FUZZ_SECONDS} seconds (30 when
# unset) over its working corpus and its seeds, with the output in LOG, and
# fails with the log's end when the fuzzer found a fault.
# MALLOC_LIMIT_MB, when given, is the largest single allocation that is not
# a fault.
# Usage: cmake -DFUZZER=... -DCORPUS=dir -DSEEDS=dir -DARTIFACTS=dir -DLOG=file
#        [-DMALLOC_LIMIT_MB=N] -P run_fuzzer.cmake
set(seconds 30)
if(DEFINED ENV{MIRROWEN_FUZZ_SECONDS} AND NOT "$ENV{MIRROWEN_FUZZ_SECONDS}" STREQUAL "")
    set(seconds $ENV{MIRROWEN_FUZZ_SECONDS})
endif()
set(malloc_limit)
if(MALLOC_LIMIT_MB)
    set(malloc_limit -malloc_limit_mb=${MALLOC_LIMIT_MB})
endif()
get_filename_component(name ${LOG} NAME_WE)
get_filename_component(log_dir ${LOG} DIRECTORY)
file(MAKE_DIRECTORY ${CORPUS} ${ARTIFACTS} ${log_dir})

# -timeout: an input that takes this long is a hang; -rss_limit_mb: memory
# beyond this is a fault (a print host cannot spare gigabytes either).
execute_process(
    COMMAND ${FUZZER} -max_total_time=${seconds} -timeout=10 -rss_limit_mb=2048 ${malloc_limit}
        -print_final_stats=1 -artifact_prefix=${ARTIFACTS}/${name}- ${CORPUS} ${SEEDS}
    OUTPUT_FILE ${LOG}
    ERROR_FILE ${LOG}
    RESULT_VARIABLE result)

file(STRINGS ${LOG} runs REGEX "^stat::number_of_executed_units:")
string(REGEX REPLACE "[^0-9]" "" runs "${runs}")
file(GLOB corpus ${CORPUS}/*)
list(LENGTH corpus corpus_size)
if(NOT result EQUAL 0)
    file(READ ${LOG} text)
    string(LENGTH "${text}" length)
    if(length GREATER 6000)
        math(EXPR start "${length} - 6000")
        string(SUBSTRING "${text}" ${start} -1 text)
    endif()
    message(FATAL_ERROR "${name}: the fuzzer failed (${result}); inputs in ${ARTIFACTS}\n${text}")
endif()
message(STATUS "${name}: ${runs} executions in ${seconds} s, corpus of ${corpus_size} inputs")
