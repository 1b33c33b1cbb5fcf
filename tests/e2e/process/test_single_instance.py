"""A second launch of the real binary while one runs: the running one's window comes to the front,
the second process ends with 0 having opened and loaded nothing, and the profile stays the first's.
Through a unique name on a session bus of the test's own, and through the profile's lock where no
bus is there."""

import ctypes
import ctypes.util
import os
import subprocess

from harness import AppTestCase, main, wait_for

_X11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_X11.XOpenDisplay.restype = ctypes.c_void_p
_X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_X11.XDefaultRootWindow.restype = ctypes.c_ulong
_X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_X11.XCreateSimpleWindow.restype = ctypes.c_ulong
_X11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                     ctypes.c_ulong]
_X11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_X11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
_X11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_X11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
_X11.XFree.argtypes = [ctypes.c_void_p]
_X11.XCloseDisplay.argtypes = [ctypes.c_void_p]


class Cover:
    """A plain window of the test's own, mapped above everything and given the keyboard: what the
    user was doing in another application when the launcher was clicked again."""

    def __init__(self, display):
        self.dpy = _X11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise AssertionError(f"cannot open display {display}")
        self.root = _X11.XDefaultRootWindow(self.dpy)
        self.wid = _X11.XCreateSimpleWindow(self.dpy, self.root, 0, 0, 1600, 1000, 0, 0, 0)
        _X11.XMapRaised(self.dpy, self.wid)
        _X11.XSync(self.dpy, 0)
        # Focus may only go to a window once it is viewable.
        wait_for(lambda: self.wid in self.stacking(), 10, "the cover window to be mapped")
        _X11.XSetInputFocus(self.dpy, self.wid, 1, 0)  # RevertToParent, CurrentTime
        _X11.XSync(self.dpy, 0)

    def stacking(self):
        """The root's children, bottom to top."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not _X11.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        order = [children[i] for i in range(count.value)]
        if children:
            _X11.XFree(children)
        return order

    def above(self, upper, lower):
        order = self.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def close(self):
        _X11.XCloseDisplay(self.dpy)


class SingleInstance(AppTestCase):
    def private_bus(self):
        """A session bus of the test's own, with nothing started on demand: its address."""
        path = os.path.join(self.home.root, "bus")
        config = os.path.join(self.home.root, "bus.conf")
        with open(config, "w") as f:
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"'
                    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    f"<busconfig><type>session</type><listen>unix:path={path}</listen>"
                    "<auth>EXTERNAL</auth><policy context=\"default\">"
                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                    "<allow own=\"*\"/></policy></busconfig>\n")
        daemon = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork",
                                   "--nopidfile"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(daemon.wait)
        self.addCleanup(daemon.terminate)
        wait_for(lambda: os.path.exists(path), 10, "the private session bus")
        return f"unix:path={path}"

    def second_launch_comes_forward(self, env, title, predicate=None, loads_page=False):
        first = self.start(extra_env=env)
        wid = self.x.wait_window(title, predicate=predicate)
        if loads_page:
            # The window may show before its page is asked for: the first's own request first.
            self.server.wait_request("/")
        cover = Cover(self.xvfb.display)
        self.addCleanup(cover.close)
        self.assertTrue(cover.above(cover.wid, wid))
        pages = self.server.count("/")

        second = self.start(extra_env=env)
        self.assertEqual(second.wait(30), 0)
        self.assertEqual(second.stderr(), "")
        wait_for(lambda: cover.above(wid, cover.wid), 15,
                 "the running instance's window to come to the front")
        focused = self.x.run("xdotool", "getwindowfocus").stdout.strip()
        self.assertNotEqual(int(focused), cover.wid, "the keyboard stayed with the other window")

        # One window, one process: the second loaded nothing and the first runs on.
        self.assertEqual(self.x.windows(title), [wid])
        self.assertEqual(self.server.count("/"), pages)
        self.assertTrue(first.running())
        self.x.close_window(wid)
        self.assertEqual(first.wait(30), 0)

    def test_over_the_session_bus_the_main_window_comes_forward(self):
        self.home.seed_settings('{"server_url": "%s"}' % self.server.url)
        self.second_launch_comes_forward({"DBUS_SESSION_BUS_ADDRESS": self.private_bus()}, "KIVO",
                                         lambda wid: self.x.geometry(wid)[2] == 1280,
                                         loads_page=True)

    def test_without_a_bus_the_profile_lock_hands_over(self):
        self.home.seed_settings('{"server_url": "%s"}' % self.server.url)
        self.second_launch_comes_forward({}, "KIVO",
                                         lambda wid: self.x.geometry(wid)[2] == 1280,
                                         loads_page=True)

    def test_the_connection_window_comes_forward_when_there_is_no_main_window(self):
        self.second_launch_comes_forward({"DBUS_SESSION_BUS_ADDRESS": self.private_bus()}, "KIVO")


if __name__ == "__main__":
    main()
