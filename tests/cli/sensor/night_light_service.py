#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A desktop's night light for the tests of `mirrowen sensor`: on the bus at
# ADDRESS, the properties that GNOME's colour plugin, KWin's night light
# (Plasma 6) or Plasma 5's colour correction give, as the test sets them.
#
# Usage: night_light_service.py ADDRESS DESKTOP=KELVIN,ACTIVE|DESKTOP=hang...
#   DESKTOP is gnome, plasma6 or plasma5; ACTIVE is 1 or 0; "hang" owns the
#   name and never answers. Prints "ready" once every name is owned, and
#   ends when its standard input closes.
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

# name, object, interface, the temperature's property, the active one's
DESKTOPS = {
    "gnome": ("org.gnome.SettingsDaemon.Color", "/org/gnome/SettingsDaemon/Color",
              "org.gnome.SettingsDaemon.Color", "Temperature", "NightLightActive"),
    "plasma6": ("org.kde.KWin.NightLight", "/org/kde/KWin/NightLight",
                "org.kde.KWin.NightLight", "currentTemperature", "running"),
    "plasma5": ("org.kde.KWin", "/ColorCorrect", "org.kde.kwin.ColorCorrect",
                "currentTemperature", "running"),
}


class NightLight(dbus.service.Object):
    def __init__(self, bus, path, interface, values):
        super().__init__(bus, path)
        self.interface = interface
        self.values = values  # None: never answers
        self.held = []

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v",
                         async_callbacks=("reply", "error"))
    def Get(self, interface, name, reply, error):
        if self.values is None:
            self.held.append((reply, error))
        elif interface == self.interface and name in self.values:
            reply(self.values[name])
        else:
            error(dbus.exceptions.DBusException(
                "no property " + name, name="org.freedesktop.DBus.Error.UnknownProperty"))


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    kept = []
    for argument in sys.argv[2:]:
        desktop, _, setting = argument.partition("=")
        name, path, interface, temperature, active = DESKTOPS[desktop]
        values = None
        if setting != "hang":
            kelvin, on = setting.split(",")
            values = {temperature: dbus.UInt32(int(kelvin)), active: dbus.Boolean(on == "1")}
        kept.append(NightLight(bus, path, interface, values))
        kept.append(dbus.service.BusName(name, bus, do_not_queue=True))
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, lambda *_: loop.quit())
    print("ready", flush=True)
    loop.run()


main()
