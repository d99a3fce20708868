# SPDX-License-Identifier: MIT
# Unpacks the three Debian packages that make_packages.cmake made and checks
# what Debian expects of them and what lintian cannot know:
# - each package's files, no file in two packages, the licence and the
#   changelog in each, the library in the multiarch directory, mirrowen
#   sensor's systemd units and udev rule in the command's;
# - the control files: the target's architecture, symbols, shlibs and the
#   ldconfig trigger of the library's package (the symbols file matching the
#   library's exports), no maintainer scripts, the dependencies between the
#   packages;
# - a manual page for the command and for every subcommand it lists;
# - packaged binaries hardened (canaries, RELRO, immediate binding) and
#   without .comment sections;
# - the three unpacked together as an installed prefix, used by another
#   project through find_package and pkg-config, and the command run
#   (through EMULATOR, the target's emulator in a cross build).
#
# cmake -DPACKAGE_DIR=... -DWORK_DIR=... -DVERSION=1.0.0 -DREVISION=1
#       -DSOVERSION=1 -DARCHITECTURE=amd64 -DMULTIARCH=x86_64-linux-gnu -DLICENSE_FILE=...
#       -DHELP_PARSER=.../mirrowen_help.cmake -DCONSUMER_DIR=... [-DEMULATOR=...]
#       [-DTOOLCHAIN_FILE=...] -DGENERATOR=... -DC_COMPILER=... -DC_FLAGS=...
#       -DLINKER_FLAGS=... -P deb_contents_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/use_installed.cmake)
include(${HELP_PARSER})
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(DPKG_GENSYMBOLS dpkg-gensymbols REQUIRED)
find_program(READELF readelf REQUIRED)
# The dpkg tools read the target's libraries with its objdump, as in a cross
# build of a Debian source package.
set(ENV{DEB_HOST_ARCH} ${ARCHITECTURE})

set(library_package libmirrowen${SOVERSION})
set(packages ${library_package} libmirrowen-dev mirrowen)
set(debian_version ${VERSION}-${REVISION})
set(libdir usr/lib/${MULTIARCH})
set(files_${library_package}
    ${libdir}/libmirrowen.so.${SOVERSION}
    ${libdir}/libmirrowen.so.${VERSION})
set(files_libmirrowen-dev
    usr/include/mirrowen.h
    ${libdir}/libmirrowen.so
    ${libdir}/cmake/Mirrowen/MirrowenConfig.cmake
    ${libdir}/cmake/Mirrowen/MirrowenConfigVersion.cmake
    ${libdir}/cmake/Mirrowen/MirrowenTargets.cmake
    ${libdir}/pkgconfig/mirrowen.pc)
set(files_mirrowen
    usr/bin/mirrowen
    usr/share/man/man1/mirrowen.1.gz
    usr/lib/systemd/system/mirrowen-sensor.service
    usr/lib/systemd/user/mirrowen-night-light.service
    usr/lib/udev/rules.d/60-mirrowen-sensor.rules)
# The CUPS filter, where it is built (CUPS_FILTER 1).
set(binaries_mirrowen usr/bin/mirrowen)
if(CUPS_FILTER)
    list(APPEND files_mirrowen usr/lib/cups/filter/mirrowen)
    list(APPEND binaries_mirrowen usr/lib/cups/filter/mirrowen)
endif()

file(REMOVE_RECURSE ${WORK_DIR})
set(root ${WORK_DIR}/root)
set(all_files "")
foreach(package IN LISTS packages)
    set(deb ${PACKAGE_DIR}/${package}_${debian_version}_${ARCHITECTURE}.deb)
    if(NOT EXISTS ${deb})
        message(FATAL_ERROR
            "no package ${package} ${debian_version} ${ARCHITECTURE} in ${PACKAGE_DIR}")
    endif()
    set(deb_${package} ${deb})
    set(tree ${WORK_DIR}/${package})
    file(MAKE_DIRECTORY ${tree} ${root})
    run(${DPKG_DEB} --extract ${deb} ${tree})
    run(${DPKG_DEB} --control ${deb} ${tree}/DEBIAN)
    run(${DPKG_DEB} --extract ${deb} ${root})

    # Its own files, its copyright and changelog; no file that another
    # package holds too.
    list(APPEND files_${package}
        usr/share/doc/${package}/copyright
        usr/share/doc/${package}/changelog.Debian.gz)
    foreach(path IN LISTS files_${package})
        if(NOT EXISTS ${tree}/${path} AND NOT IS_SYMLINK ${tree}/${path})
            file(GLOB_RECURSE found RELATIVE ${tree} ${tree}/*)
            message(FATAL_ERROR "${path} is not in ${package}; it holds:\n${found}")
        endif()
    endforeach()
    file(GLOB_RECURSE held LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
    foreach(path IN LISTS held)
        if(path IN_LIST all_files)
            message(FATAL_ERROR "${path} is in ${package} and in another package")
        endif()
    endforeach()
    list(APPEND all_files ${held})

    # The licence: LICENSE's copyright line and terms, in the
    # machine-readable format.
    file(READ ${tree}/usr/share/doc/${package}/copyright copyright)
    file(STRINGS ${LICENSE_FILE} license_lines)
    if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
        message(FATAL_ERROR "${package}: the copyright file is not in the machine-readable format")
    endif()
    foreach(line IN LISTS license_lines)
        if(line MATCHES "^Copyright \\(c\\) (.+)$")
            set(wanted "\nCopyright: ${CMAKE_MATCH_1}\n")
        elseif(line MATCHES "^[A-Z ]+License$" OR line STREQUAL "")
            continue()
        else()
            set(wanted "\n ${line}\n")
        endif()
        string(FIND "${copyright}" "${wanted}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${package}: the copyright file lacks the line of LICENSE: ${line}")
        endif()
    endforeach()

    # No maintainer scripts: the library's trigger runs ldconfig, and
    # mirrowen's units are enabled by their users alone.
    foreach(script preinst postinst prerm postrm)
        if(EXISTS ${tree}/DEBIAN/${script})
            file(READ ${tree}/DEBIAN/${script} text)
            message(FATAL_ERROR "${package} has a ${script}:\n${text}")
        endif()
    endforeach()

    run(${DPKG_DEB} --field ${deb} Architecture)
    if(NOT run_output STREQUAL "${ARCHITECTURE}\n")
        message(FATAL_ERROR "${package}: Architecture ${run_output}, not ${ARCHITECTURE}")
    endif()
    run(${DPKG_DEB} --field ${deb} Depends)
    string(STRIP "${run_output}" depends_${package})
    run(${DPKG_DEB} --field ${deb} Maintainer)
    if(NOT run_output MATCHES "^[^<\n]+ <[^@> ]+@[^> ]+>\n$")
        message(FATAL_ERROR "${package}: maintainer without an address: ${run_output}")
    endif()
    message(STATUS "${package} ${debian_version}: Depends: ${depends_${package}}")
endforeach()

# The library's control files and the dependencies they give.
set(library_tree ${WORK_DIR}/${library_package})
foreach(control symbols shlibs triggers)
    if(NOT EXISTS ${library_tree}/DEBIAN/${control})
        message(FATAL_ERROR "${library_package} has no ${control} file")
    endif()
endforeach()
file(STRINGS ${library_tree}/DEBIAN/triggers triggers)
if(NOT "activate-noawait ldconfig" IN_LIST triggers)
    message(FATAL_ERROR "${library_package}: the triggers file does not activate ldconfig: ${triggers}")
endif()
file(STRINGS ${library_tree}/DEBIAN/shlibs shlibs)
if(NOT shlibs MATCHES "^libmirrowen ${SOVERSION} ${library_package} \\(>= ${VERSION}\\)$")
    message(FATAL_ERROR "${library_package}: shlibs says ${shlibs}")
endif()
# -c4: fails when the symbols file and the library's dynamic symbols differ.
run(${DPKG_GENSYMBOLS} -p${library_package} -v${VERSION} -c4 -O${WORK_DIR}/symbols.generated
    -e${library_tree}/${libdir}/libmirrowen.so.${VERSION} -I${library_tree}/DEBIAN/symbols)
if(NOT depends_${library_package} MATCHES "(^|, )libc6 \\(>= ")
    message(FATAL_ERROR "${library_package} depends on: ${depends_${library_package}}")
endif()
if(NOT depends_libmirrowen-dev MATCHES "(^|, )${library_package} \\(= ${debian_version}\\)(,|$)")
    message(FATAL_ERROR "libmirrowen-dev depends on: ${depends_libmirrowen-dev}")
endif()
# The command's dependency on the library comes from the symbols file.
if(NOT depends_mirrowen MATCHES "(^|, )${library_package} \\(>= ${VERSION}\\)(,|$)")
    message(FATAL_ERROR "mirrowen depends on: ${depends_mirrowen}")
endif()
# The filter's: libcups2, and cups-filters recommended.
if(CUPS_FILTER)
    run(${DPKG_DEB} --field ${deb_mirrowen} Recommends)
    if(NOT depends_mirrowen MATCHES "(^|, )libcups2 " OR NOT run_output MATCHES "^cups-filters\n$")
        message(FATAL_ERROR "mirrowen depends on ${depends_mirrowen}, recommends ${run_output}")
    endif()
endif()

# A manual page for every subcommand that the command lists.
mirrowen_help_commands("${EMULATOR};${root}/usr/bin/mirrowen" listed summary)
foreach(sub IN LISTS listed)
    if(NOT EXISTS ${WORK_DIR}/mirrowen/usr/share/man/man1/mirrowen-${sub}.1.gz)
        message(FATAL_ERROR "mirrowen --help lists the command ${sub}, which has no manual page "
            "mirrowen-${sub}(1): add it to MIRROWEN_MAN_SUBCOMMANDS in packaging/man/man_pages.cmake")
    endif()
endforeach()

# Hardened binaries without .comment sections.
list(TRANSFORM binaries_mirrowen PREPEND ${WORK_DIR}/mirrowen/)
foreach(binary ${binaries_mirrowen} ${library_tree}/${libdir}/libmirrowen.so.${VERSION})
    run(${READELF} -W --section-headers --program-headers --dynamic --dyn-syms ${binary})
    set(elf "${run_output}")
    foreach(wanted "GNU_RELRO" "BIND_NOW" "__stack_chk_fail")
        string(FIND "${elf}" "${wanted}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${binary}: no ${wanted} (hardening flags missing)")
        endif()
    endforeach()
    if(elf MATCHES "\\] \\.comment ")
        message(FATAL_ERROR "${binary} has a .comment section")
    endif()
endforeach()

# mirrowen.pc finds the prefix from its own place, as the CMake package does.
file(STRINGS ${root}/${libdir}/pkgconfig/mirrowen.pc prefix_line REGEX "^prefix=")
if(NOT prefix_line STREQUAL "prefix=\${pcfiledir}/../../..")
    message(FATAL_ERROR "mirrowen.pc says ${prefix_line}, not prefix=\${pcfiledir}/../../..")
endif()

# The three packages together, unpacked anywhere, as an installed prefix.
use_installed(${root}/usr ${WORK_DIR}/use)
file(REMOVE_RECURSE ${WORK_DIR})
