#!/bin/sh
# SPDX-License-Identifier: MIT
# The mirrowen package's udev rule, read and applied by udev itself
# (`udevadm test`) to made-up devices: IIO devices with each kind of colour
# channel that mirrowen sensor reads must be tagged for systemd and want
# mirrowen-sensor.service; a light sensor without colour channels, a device
# of another subsystem and a removal must not. udev must read the rule
# without a complaint about any of its lines.
#
# It runs in a mount namespace of its own, with tmpfs over /sys (the devices)
# and /run (udev's database), and the package's rules as the only rules, so
# that nothing of this machine is read or changed. Without mount namespaces
# (neither root nor user namespaces) it is skipped (exit 77).
#
# Usage: udev_rule_test.sh MIRROWEN_DEB WORK_DIR
set -eu

deb=$1
work=$2
rules_name=60-mirrowen-sensor.rules
wanted=mirrowen-sensor.service

fail() {
    echo "udev_rule_test: $*" >&2
    exit 1
}

if [ "${MIRROWEN_UDEV_TEST_NAMESPACE:-}" != 1 ]; then
    command -v udevadm >/dev/null || fail "no udevadm (Debian package udev)"
    rm -rf "$work"
    mkdir -p "$work/root" "$work/empty"
    dpkg-deb --extract "$deb" "$work/root"
    [ -f "$work/root/usr/lib/udev/rules.d/$rules_name" ] ||
        fail "$deb has no usr/lib/udev/rules.d/$rules_name"
    if [ "$(id -u)" = 0 ]; then
        namespace="unshare --mount --propagation private"
    else
        namespace="unshare --map-root-user --mount --propagation private"
    fi
    if ! $namespace true 2>"$work/unshare.log"; then
        echo "skipped: no mount namespace can be made here: $(cat "$work/unshare.log")"
        rm -rf "$work"
        exit 77
    fi
    MIRROWEN_UDEV_TEST_NAMESPACE=1 $namespace /bin/sh "$0" "$deb" "$work"
    rm -rf "$work"
    exit 0
fi

# In the namespace: only the package's rules, whichever folders udev reads.
for dir in /etc/udev/rules.d /usr/local/lib/udev/rules.d /lib/udev/rules.d \
    /usr/lib/udev/rules.d; do
    if [ -d "$dir" ]; then
        mount --bind "$work/empty" "$dir"
    fi
done
mount --bind "$work/root/usr/lib/udev/rules.d" /usr/lib/udev/rules.d
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /sys
mkdir -p /sys/bus/iio /sys/class/hwmon /sys/devices/platform/test
# sd-device takes a tmpfs at /sys for sysfs only when told.
export SYSTEMD_DEVICE_VERIFY_SYSFS=0

# device NAME SUBSYSTEM FILE...: a device below /sys/devices/platform/test
# with those files (a value each), without a device node.
device() {
    path=/sys/devices/platform/test/$1
    mkdir -p "$path"
    if [ "$2" = iio ]; then
        ln -s ../../../bus/iio "$path/subsystem"
    else
        ln -s "../../../class/$2" "$path/subsystem"
    fi
    echo "DEVTYPE=$2_device" >"$path/uevent"
    shift 2
    for file in "$@"; do
        echo 1234 >"$path/$file"
    done
}

device iio:device0 iio in_chromaticity_x_raw in_chromaticity_y_raw in_illuminance_raw
device iio:device1 iio in_colortemp_raw in_illuminance_raw
device iio:device2 iio in_colortemp_input
device iio:device3 iio in_intensity_x_raw in_intensity_y_raw in_intensity_z_raw
device iio:device4 iio in_illuminance_raw in_intensity_both_raw in_intensity_ir_raw
device iio:device5 iio in_intensity_red_raw in_intensity_green_raw in_intensity_blue_raw
device iio:device6 iio in_colortemp_raw
device hwmon0 hwmon in_colortemp_raw

# ACTION DEVICE WANTED(yes/no). A removal gives the properties that udev's
# database has of the device: iio:device6 has none, as it was never added.
failures=0
while read -r action name expected; do
    out=$(udevadm test --action="$action" "/sys/devices/platform/test/$name" 2>"$work/log") ||
        fail "udevadm test --action=$action $name failed: $(cat "$work/log")"
    if ! grep -q "Reading rules file: .*/$rules_name\$" "$work/log"; then
        fail "udev did not read $rules_name: $(cat "$work/log")"
    fi
    complaints=$(grep "$rules_name:[0-9]" "$work/log" || true)
    [ -z "$complaints" ] || fail "udev complains about the rule: $complaints"
    got=no
    if echo "$out" | grep -qx "SYSTEMD_WANTS=$wanted" &&
        echo "$out" | grep -q "^TAGS=.*:systemd:"; then
        got=yes
    elif echo "$out" | grep -q "$wanted\|:systemd:"; then
        got=partly
    fi
    if [ "$got" != "$expected" ]; then
        echo "$action $name: wants $wanted: $got, expected $expected; udev gave:" >&2
        echo "$out" >&2
        failures=$((failures + 1))
    fi
done <<EOF
add iio:device0 yes
add iio:device1 yes
add iio:device2 yes
add iio:device3 yes
change iio:device1 yes
add iio:device4 no
add iio:device5 no
add hwmon0 no
remove iio:device6 no
EOF
[ "$failures" = 0 ] || fail "$failures of the devices not handled as expected"
echo "udev applies $rules_name as expected"
