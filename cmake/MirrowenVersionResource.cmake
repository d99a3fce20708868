# SPDX-License-Identifier: MIT
# mirrowen_version_resource(TARGET FILETYPE DESCRIPTION): gives a Windows
# binary the project's version resource (packaging/windows/version.rc.in):
# product name and version, the copyright holder as CompanyName, the
# copyright line of LICENSE, and the file's own description and names.
# FILETYPE is VFT_DLL or VFT_APP. Does nothing on other platforms.
include(${CMAKE_CURRENT_LIST_DIR}/MirrowenCopyright.cmake)

function(mirrowen_version_resource target filetype description)
    if(NOT WIN32)
        return()
    endif()
    set(MIRROWEN_RC_TARGET ${target})
    set(MIRROWEN_RC_FILETYPE ${filetype})
    set(MIRROWEN_RC_DESCRIPTION "${description}")
    set(rc_file ${PROJECT_BINARY_DIR}/version_resources/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc_file}.in @ONLY)
    # The file names come from the target, once it is generated.
    file(GENERATE OUTPUT ${rc_file} INPUT ${rc_file}.in)
    target_sources(${target} PRIVATE ${rc_file})
endfunction()
