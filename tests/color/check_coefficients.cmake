# SPDX-License-Identifier: MIT
# Reruns tools/portable_math/generate_coefficients.py and compares what it
# writes with the committed src/color/portable_math_coefficients.h, so that
# anyone can reproduce the maths' numbers. Prints "skipped:" (which the test
# counts as skipped) without an interpreter that has mpmath.
# Usage: cmake -DPYTHON=... -DGENERATOR=... -DHEADER=... -P check_coefficients.cmake
if(NOT EXISTS "${PYTHON}")
    message("skipped: no ${PYTHON} to run the generator (Debian: python3, python3-mpmath)")
    return()
endif()
execute_process(COMMAND "${PYTHON}" "${GENERATOR}" --check "${HEADER}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} is not what ${GENERATOR} writes")
endif()
