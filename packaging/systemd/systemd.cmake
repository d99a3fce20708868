# SPDX-License-Identifier: MIT
# mirrowen sensor's service files on Linux, in the command's component (the
# mirrowen package): the system unit mirrowen-sensor.service, the user unit
# mirrowen-night-light.service that relays a session's night light to it,
# and the udev rule that starts the system unit when a colour sensor
# appears. Below the prefix, where systemd and udev look under /usr and
# /usr/local alike (lib/systemd/system, lib/systemd/user, lib/udev/rules.d);
# the units name the command where it is installed. Nothing is enabled.
set(mirrowen_systemd_out ${PROJECT_BINARY_DIR}/systemd)
set(MIRROWEN_UNIT_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
foreach(unit mirrowen-sensor.service mirrowen-night-light.service)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${unit}.in ${mirrowen_systemd_out}/${unit} @ONLY)
endforeach()
install(FILES ${mirrowen_systemd_out}/mirrowen-sensor.service
    DESTINATION lib/systemd/system COMPONENT command)
install(FILES ${mirrowen_systemd_out}/mirrowen-night-light.service
    DESTINATION lib/systemd/user COMPONENT command)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/udev/60-mirrowen-sensor.rules
    DESTINATION lib/udev/rules.d COMPONENT command)
