# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix, then uses the installed copy as
# another project would (use_installed.cmake).
#
# cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -DGENERATOR=...
#       -DC_COMPILER=... -DC_FLAGS=... -DLINKER_FLAGS=... -P installed_package_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/use_installed.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
use_installed(${prefix} ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR})
