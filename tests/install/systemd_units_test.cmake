# SPDX-License-Identifier: MIT
# The mirrowen package's systemd units, checked by systemd's own tools on the
# package unpacked into a scratch root (no running systemd needed):
# - neither unit is enabled by the package, and `systemctl enable` (system,
#   and --global for the user unit) hooks each to a target that exists;
# - `systemd-analyze verify` of the system unit in that root, with the
#   targets it depends on copied from this machine: every key known and
#   well formed, the command it starts there and executable, its manual page
#   found (MANPATH of the root); verify says nothing for a clean unit;
# - its exposure score (`systemd-analyze security`) below 2.0, so that a
#   hardening line that goes missing shows;
# - `systemd-analyze --user verify` of the user unit, which systemd 252 does
#   not do below a root: in a mount namespace of its own, with the package's
#   /usr/bin laid over this machine's. Without mount namespaces (neither
#   root nor user namespaces) that part is skipped, and says so.
#
# cmake -DPACKAGE=.../mirrowen_..._amd64.deb -DWORK_DIR=... -P systemd_units_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run_checked.cmake)
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(SYSTEMCTL systemctl REQUIRED)
find_program(SYSTEMD_ANALYZE systemd-analyze REQUIRED)
find_program(UNSHARE unshare REQUIRED)

set(system_unit mirrowen-sensor.service)
set(user_unit mirrowen-night-light.service)
set(root ${WORK_DIR}/root)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${root})
run(${DPKG_DEB} --extract ${PACKAGE} ${root})
set(system_dir ${root}/usr/lib/systemd/system)
set(user_dir ${root}/usr/lib/systemd/user)
foreach(unit ${system_dir}/${system_unit} ${user_dir}/${user_unit})
    if(NOT EXISTS ${unit})
        message(FATAL_ERROR "${PACKAGE} has no ${unit}")
    endif()
endforeach()

# `systemctl is-enabled` says "disabled" for a unit that has an [Install]
# section and no links.
foreach(scope system global)
    if(scope STREQUAL "system")
        set(unit ${system_unit})
    else()
        set(unit ${user_unit})
    endif()
    execute_process(COMMAND ${SYSTEMCTL} --${scope} --root=${root} is-enabled ${unit}
        OUTPUT_VARIABLE state ERROR_VARIABLE errors OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT state STREQUAL "disabled")
        message(FATAL_ERROR "${unit} is ${state} as packaged, not disabled: ${errors}")
    endif()
endforeach()

# The targets that the units depend on or are wanted by, from this
# machine's systemd (/lib may be a link to /usr/lib).
file(GLOB host_system_targets /usr/lib/systemd/system/*.target /usr/lib/systemd/system/*.slice
    /lib/systemd/system/*.target /lib/systemd/system/*.slice)
file(GLOB host_user_targets /usr/lib/systemd/user/*.target /usr/lib/systemd/user/*.slice
    /lib/systemd/user/*.target /lib/systemd/user/*.slice)
# Slices of escaped names (system-systemd\x2d...) are not needed.
list(FILTER host_system_targets EXCLUDE REGEX "\\\\")
list(FILTER host_user_targets EXCLUDE REGEX "\\\\")
if(NOT host_system_targets OR NOT host_user_targets)
    message(FATAL_ERROR "no systemd targets in /usr/lib/systemd (Debian package systemd)")
endif()
file(COPY ${host_system_targets} DESTINATION ${system_dir})
file(COPY ${host_user_targets} DESTINATION ${user_dir})

run(${SYSTEMCTL} --system --root=${root} enable ${system_unit})
set(enabled "${run_output}")
run(${SYSTEMCTL} --global --root=${root} enable ${user_unit})
string(APPEND enabled "${run_output}")
foreach(link
        etc/systemd/system/multi-user.target.wants/${system_unit}
        etc/systemd/user/graphical-session.target.wants/${user_unit})
    if(NOT IS_SYMLINK ${root}/${link})
        message(FATAL_ERROR "systemctl enable made no ${link}:\n${enabled}")
    endif()
endforeach()
if(enabled MATCHES "non-existent")
    message(FATAL_ERROR "enabled for a target that does not exist:\n${enabled}")
endif()

set(ENV{MANPATH} ${root}/usr/share/man)
run(${SYSTEMD_ANALYZE} verify --root=${root} ${system_unit})
if(NOT run_output STREQUAL "")
    message(FATAL_ERROR "systemd-analyze verify ${system_unit}:\n${run_output}")
endif()
execute_process(
    COMMAND ${SYSTEMD_ANALYZE} security --offline=yes --root=${root} --threshold=20 ${system_unit}
    RESULT_VARIABLE status OUTPUT_VARIABLE score ERROR_VARIABLE errors)
string(REGEX MATCH "Overall exposure level[^\n]*" overall "${score}")
if(NOT status EQUAL 0 OR NOT overall)
    message(FATAL_ERROR "systemd-analyze security (${status}), more exposed than 2.0:\n"
        "${score}${errors}")
endif()
message(STATUS "${overall}")

# The user unit in a mount namespace of its own: the package's commands over
# /usr/bin, and a user manager's folders in the scratch folder.
set(home ${WORK_DIR}/home)
file(MAKE_DIRECTORY ${home}/.config ${WORK_DIR}/runtime)
file(CHMOD ${WORK_DIR}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{HOME} ${home})
set(ENV{XDG_CONFIG_HOME} ${home}/.config)
set(ENV{XDG_RUNTIME_DIR} ${WORK_DIR}/runtime)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(namespace ${UNSHARE} --mount --propagation private)
if(NOT uid STREQUAL "0")
    list(INSERT namespace 1 --map-root-user)
endif()
set(overlay "mount -t overlay overlay -o \"lowerdir=$1/usr/bin:/usr/bin\" /usr/bin")
execute_process(COMMAND ${namespace} /bin/sh -c "${overlay}" sh ${root}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(STATUS "skipped: systemd-analyze --user verify ${user_unit} needs a mount "
        "namespace, which cannot be made here: ${out}")
    file(REMOVE_RECURSE ${WORK_DIR})
    return()
endif()
run(${namespace} /bin/sh -c "${overlay} && exec \"$2\" --user verify \"$3\""
    sh ${root} ${SYSTEMD_ANALYZE} ${user_dir}/${user_unit})
if(NOT run_output STREQUAL "")
    message(FATAL_ERROR "systemd-analyze --user verify ${user_unit}:\n${run_output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
