#!/usr/bin/python3
"""A stand-in for the XDG desktop portal's FileChooser, started by the test's
own session bus when asked for: it notes each request in $QZGFX_TEST_LOG and
answers it at once with $QZGFX_TEST_PORTAL_ANSWER, a folder or "cancel"."""

import os
import urllib.parse

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass


class FileChooser(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender")
    def OpenFile(self, parent_window, title, options, sender):
        token = str(options["handle_token"])
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
        folder = bytes(options.get("current_folder", b""))
        with open(os.environ["QZGFX_TEST_LOG"], "a") as log:
            log.write("portal\n%s\ndirectory=%s\ncurrent_folder=%r\nend\n" %
                      (title, bool(options.get("directory", False)), folder))
        request = Request(bus, path)
        answer = os.environ["QZGFX_TEST_PORTAL_ANSWER"]

        def respond():
            if answer == "cancel":
                request.Response(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
            else:
                uri = "file://" + urllib.parse.quote(answer)
                request.Response(dbus.UInt32(0),
                                 dbus.Dictionary({"uris": dbus.Array([uri], signature="s")}, signature="sv"))
            return False

        GLib.idle_add(respond)
        return dbus.ObjectPath(path)


name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
chooser = FileChooser(bus, "/org/freedesktop/portal/desktop")
GLib.MainLoop().run()
