"""Presses keys and clicks in an X display through the XTest extension, and
captures windows with ImageMagick's import. Used by the scripts that make the
guide's pictures and the menu pictures."""
import ctypes
import ctypes.util
import os
import subprocess
import time

_x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
_x11.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]


class Display:
    def __init__(self):
        self.d = _x11.XOpenDisplay(os.environ["DISPLAY"].encode())
        if not self.d:
            raise RuntimeError("no X display " + os.environ.get("DISPLAY", ""))

    def _code(self, name):
        code = _x11.XKeysymToKeycode(self.d, _x11.XStringToKeysym(name.encode()))
        if not code:
            raise ValueError("no key " + name)
        return code

    def key(self, combo, pause=0.6):
        """Presses a combination such as "F7", "shift+F6" or "alt+f"."""
        names = [{"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L"}.get(n, n) for n in combo.split("+")]
        codes = [self._code(n) for n in names]
        for c in codes:
            _xtst.XTestFakeKeyEvent(self.d, c, 1, 0)
        for c in reversed(codes):
            _xtst.XTestFakeKeyEvent(self.d, c, 0, 0)
        _x11.XFlush(self.d)
        time.sleep(pause)

    def move(self, window, x, y, pause=0.6):
        """Moves a top-level window, as a user drags it aside; the display of
        make_screens.sh has no window manager to do it."""
        _x11.XMoveWindow(self.d, int(window, 16), x, y)
        _x11.XFlush(self.d)
        time.sleep(pause)

    def click(self, x, y, pause=0.6):
        _xtst.XTestFakeMotionEvent(self.d, -1, x, y, 0)
        _xtst.XTestFakeButtonEvent(self.d, 1, 1, 0)
        _xtst.XTestFakeButtonEvent(self.d, 1, 0, 0)
        _x11.XFlush(self.d)
        time.sleep(pause)


def capture(path, crop=None, colours=None):
    """The whole screen into path, cut to crop=(x, y, w, h) when given, as an
    8-bit palette PNG when colours is given."""
    raw = path + ".full.png"
    subprocess.run(["import", "-window", "root", raw], check=True)
    args = ["convert", raw]
    if crop:
        x, y, w, h = crop
        args += ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
    else:
        args += ["-trim", "+repage"]
    if colours:
        args += ["-dither", "None", "-colors", str(colours), "PNG8:" + path]
    else:
        args += [path]
    subprocess.run(args, check=True)
    os.remove(raw)


def windows():
    """(id, x, y, w, h, name) of the mapped top-level windows, by xwininfo when present."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    return out
