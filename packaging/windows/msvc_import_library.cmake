# SPDX-License-Identifier: MIT
# Mirrowen.lib: an import library in Microsoft's format, for hosts linked
# with link.exe or lld-link, made from the module-definition file that
# Mirrowen.dll is linked with (mirrowen_def_file), as Microsoft's linker
# would make it. On x86 callers compiled against mirrowen.h refer to the
# decorated __stdcall names (_Name@n); the library lists those names, and -k
# marks each import to be looked up in the DLL undecorated (Name). The
# "Name@n == Name" renames of the x86 file are for the DLL's own link and are
# left out here. The mingw-w64 import library libMirrowen.dll.a stays beside
# it; the CMake package gives each consumer the one for its ABI
# (MirrowenImportLibrary.cmake).
find_program(MIRROWEN_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15
    llvm-dlltool-14)
if(NOT MIRROWEN_LLVM_DLLTOOL)
    message(FATAL_ERROR "llvm-dlltool not found: it makes Mirrowen.lib, the import library "
        "for Microsoft's linker (Debian package llvm)")
endif()

set(mirrowen_msvc_def_file ${PROJECT_BINARY_DIR}/src/Mirrowen.msvc.def)
file(READ ${mirrowen_def_file} mirrowen_definitions)
string(REGEX REPLACE "[ \t]*==[ \t]*[^ \t\r\n]+" "" mirrowen_definitions "${mirrowen_definitions}")
file(WRITE ${mirrowen_msvc_def_file}.new "${mirrowen_definitions}")
file(COPY_FILE ${mirrowen_msvc_def_file}.new ${mirrowen_msvc_def_file} ONLY_IF_DIFFERENT)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${mirrowen_def_file})

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(mirrowen_dlltool_options -m i386:x86-64)
else()
    set(mirrowen_dlltool_options -m i386 -k)
endif()
set(MIRROWEN_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/src/Mirrowen.lib)
add_custom_command(OUTPUT ${MIRROWEN_MSVC_IMPORT_LIBRARY}
    COMMAND ${MIRROWEN_LLVM_DLLTOOL} ${mirrowen_dlltool_options}
        -d ${mirrowen_msvc_def_file} -l ${MIRROWEN_MSVC_IMPORT_LIBRARY}
    DEPENDS ${mirrowen_msvc_def_file}
    COMMENT "Making the import library Mirrowen.lib"
    VERBATIM)
add_custom_target(mirrowen_msvc_import_library ALL DEPENDS ${MIRROWEN_MSVC_IMPORT_LIBRARY})
install(FILES ${MIRROWEN_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT development)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/MirrowenImportLibrary.cmake
    DESTINATION ${MIRROWEN_CMAKE_DIR} COMPONENT development)
