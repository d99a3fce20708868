# SPDX-License-Identifier: MIT
# Part of the installed CMake package on Windows, read by MirrowenConfig.cmake
# after the targets: Mirrowen::mirrowen's import library for the consumer's
# toolchain. The targets name libMirrowen.dll.a, the mingw-w64 import library,
# which mingw-w64 consumers link. Consumers with Microsoft's ABI (MSVC,
# clang-cl, clang for *-windows-msvc) link Mirrowen.lib beside it, the one
# made for their linkers, in every configuration the package has (Debug
# consumers take the package's Release one).
if(MSVC OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
    get_target_property(_mirrowen_configurations Mirrowen::mirrowen IMPORTED_CONFIGURATIONS)
    foreach(_mirrowen_configuration IN LISTS _mirrowen_configurations)
        get_target_property(_mirrowen_import_library Mirrowen::mirrowen
            IMPORTED_IMPLIB_${_mirrowen_configuration})
        get_filename_component(_mirrowen_import_dir "${_mirrowen_import_library}" DIRECTORY)
        set_property(TARGET Mirrowen::mirrowen PROPERTY
            IMPORTED_IMPLIB_${_mirrowen_configuration} "${_mirrowen_import_dir}/Mirrowen.lib")
    endforeach()
    unset(_mirrowen_configurations)
    unset(_mirrowen_configuration)
    unset(_mirrowen_import_library)
    unset(_mirrowen_import_dir)
endif()
