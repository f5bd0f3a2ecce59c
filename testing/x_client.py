"""Another client of an X display, asking the server directly through
Xlib: screen-saver state, keyboard grabs, windows of its own."""

import ctypes
import ctypes.util

SCREEN_SAVER_OFF, SCREEN_SAVER_ON = 0, 1
GRAB_SUCCESS = 0


class _ScreenSaverInfo(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong), ("event_mask", ctypes.c_ulong)]


class XClient:
    """Another client of the display, asking the server directly."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xss = ctypes.CDLL(ctypes.util.find_library("Xss"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                           ctypes.c_int, ctypes.c_ulong]
        self.x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        self.x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                                 ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                                 ctypes.c_ulong]
        self.x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                   ctypes.POINTER(_ScreenSaverInfo)]
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display_name}")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def screen_saver_state(self):
        info = _ScreenSaverInfo()
        self.xss.XScreenSaverQueryInfo(self.display, self.root, ctypes.byref(info))
        return info.state

    def grab_keyboard(self):
        return self.x11.XGrabKeyboard(self.display, self.root, 0, 1, 1, 0) == GRAB_SUCCESS

    def ungrab_keyboard(self):
        self.x11.XUngrabKeyboard(self.display, 0)
        self.x11.XSync(self.display, 0)

    def can_grab_keyboard(self):
        grabbed = self.grab_keyboard()
        if grabbed:
            self.ungrab_keyboard()
        return grabbed

    def create_window(self, x, y, width, height, background=0):
        """A mapped top-level window of this client; returns its id."""
        window = self.x11.XCreateSimpleWindow(self.display, self.root, x, y, width, height, 0, 0, background)
        self.x11.XMapWindow(self.display, window)
        self.x11.XSync(self.display, 0)
        return window

    def resize_window(self, window, width, height):
        self.x11.XResizeWindow(self.display, window, width, height)
        self.x11.XSync(self.display, 0)

    def destroy_window(self, window):
        self.x11.XDestroyWindow(self.display, window)
        self.x11.XSync(self.display, 0)

    def close(self):
        self.x11.XCloseDisplay(self.display)
