"""The pointer's present cursor image through XFixes (ctypes): its hot spot and pixels, and
whether it shows at all (a hidden cursor is fully transparent)."""

import ctypes
import ctypes.util


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


class Cursor:
    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.f = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.f.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
        self.f.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open " + display)

    def image(self):
        """The cursor in force as (hot x, hot y, rows of ARGB values, top row first), or None when
        the server gives none."""
        image = self.f.XFixesGetCursorImage(self.display)
        if not image:
            return None
        c = image.contents
        rows = [[c.pixels[y * c.width + x] for x in range(c.width)] for y in range(c.height)]
        result = (c.xhot, c.yhot, rows)
        self.x.XFree(image)
        return result

    def visible(self):
        """True when the cursor in force has any pixel that is not fully transparent."""
        image = self.image()
        if image is None:
            return True
        return any((pixel >> 24) & 0xFF for row in image[2] for pixel in row)
