# SPDX-License-Identifier: MIT
# Unpacks the Windows zip that make_packages.cmake made and checks that it
# carries the files named, LICENSE as in the source tree, and a mirrowen.pc
# that finds its prefix from its own place.
#
# cmake -DPACKAGE=....zip -DWORK_DIR=... "-DFILES=a;b" -DLICENSE_FILE=...
#       -P zip_contents_test.cmake
cmake_minimum_required(VERSION 3.25)

set(unpacked ${WORK_DIR}/unpacked)
file(REMOVE_RECURSE ${unpacked})
file(ARCHIVE_EXTRACT INPUT ${PACKAGE} DESTINATION ${unpacked})
# A zip holds one folder named like the package.
get_filename_component(name ${PACKAGE} NAME_WLE)
set(root ${unpacked}/${name})

foreach(path ${FILES})
    if(NOT EXISTS ${root}/${path})
        file(GLOB_RECURSE found RELATIVE ${root} ${root}/*)
        message(FATAL_ERROR "${path} is not in ${PACKAGE}; it holds:\n${found}")
    endif()
endforeach()

file(READ ${root}/LICENSE shipped)
file(READ ${LICENSE_FILE} source)
if(NOT shipped STREQUAL source)
    message(FATAL_ERROR "LICENSE in ${PACKAGE} differs from ${LICENSE_FILE}")
endif()

file(GLOB_RECURSE pc_file ${root}/*/mirrowen.pc)
file(STRINGS "${pc_file}" prefix_line REGEX "^prefix=")
if(NOT prefix_line STREQUAL "prefix=\${pcfiledir}/../..")
    message(FATAL_ERROR "mirrowen.pc in the package says ${prefix_line}, not prefix=\${pcfiledir}/../..")
endif()
file(REMOVE_RECURSE ${unpacked})
