# SPDX-License-Identifier: MIT
# The copyright notice and the licence text, read from LICENSE so that the
# version resources and the Debian copyright file say what LICENSE says:
#   MIRROWEN_COPYRIGHT         "Copyright (c) YEARS HOLDER"
#   MIRROWEN_COPYRIGHT_YEARS   the years of that line
#   MIRROWEN_COPYRIGHT_HOLDER  the holder named on it
#   MIRROWEN_LICENSE_TERMS     the lines after it: the permission notice and
#                              the disclaimer
include_guard(GLOBAL)

set(MIRROWEN_LICENSE_FILE ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${MIRROWEN_LICENSE_FILE})
file(READ ${MIRROWEN_LICENSE_FILE} mirrowen_license)
if(NOT mirrowen_license MATCHES "(Copyright \\(c\\) ([0-9, -]+) ([^\n]+))\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "${MIRROWEN_LICENSE_FILE}: no line \"Copyright (c) YEARS HOLDER\" "
        "followed by the licence terms")
endif()
set(MIRROWEN_COPYRIGHT "${CMAKE_MATCH_1}")
set(MIRROWEN_COPYRIGHT_YEARS "${CMAKE_MATCH_2}")
set(MIRROWEN_COPYRIGHT_HOLDER "${CMAKE_MATCH_3}")
set(MIRROWEN_LICENSE_TERMS "${CMAKE_MATCH_4}")
unset(mirrowen_license)
