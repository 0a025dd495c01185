"""XRandR through ctypes: adds an 800 x 600 mode to a virtual display's output (Xvfb offers
only its one screen size), reads the mode in force and sets one as a user would. The mode lives as long as this
connection, so the test keeps the object until it ends."""

import ctypes
import ctypes.util


class _ModeInfo(ctypes.Structure):
    _fields_ = [("id", ctypes.c_ulong), ("width", ctypes.c_uint), ("height", ctypes.c_uint),
                ("dotClock", ctypes.c_ulong), ("hSyncStart", ctypes.c_uint), ("hSyncEnd", ctypes.c_uint),
                ("hTotal", ctypes.c_uint), ("hSkew", ctypes.c_uint), ("vSyncStart", ctypes.c_uint),
                ("vSyncEnd", ctypes.c_uint), ("vTotal", ctypes.c_uint), ("name", ctypes.c_char_p),
                ("nameLength", ctypes.c_uint), ("modeFlags", ctypes.c_ulong)]


class _ScreenResources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong), ("ncrtc", ctypes.c_int),
                ("crtcs", ctypes.POINTER(ctypes.c_ulong)), ("noutput", ctypes.c_int),
                ("outputs", ctypes.POINTER(ctypes.c_ulong)), ("nmode", ctypes.c_int),
                ("modes", ctypes.POINTER(_ModeInfo))]


class _CrtcInfo(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_uint), ("height", ctypes.c_uint), ("mode", ctypes.c_ulong)]


class Randr:
    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.r = ctypes.CDLL(ctypes.util.find_library("Xrandr"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.r.XRRGetScreenResources.restype = ctypes.POINTER(_ScreenResources)
        self.r.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.r.XRRFreeScreenResources.argtypes = [ctypes.c_void_p]
        self.r.XRRCreateMode.restype = ctypes.c_ulong
        self.r.XRRCreateMode.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_ModeInfo)]
        self.r.XRRAddOutputMode.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        self.r.XRRGetCrtcInfo.restype = ctypes.POINTER(_CrtcInfo)
        self.r.XRRGetCrtcInfo.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong]
        self.r.XRRFreeCrtcInfo.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open " + display)
        self.root = self.x.XDefaultRootWindow(self.display)

    def add_mode(self, width, height):
        name = b"%dx%d" % (width, height)
        # 60 Hz timings; the virtual display only checks that the mode exists.
        info = _ModeInfo(0, width, height, 40000000, width + 40, width + 168, width + 256, 0,
                         height + 1, height + 5, height + 28, name, len(name), 0)
        mode = self.r.XRRCreateMode(self.display, self.root, ctypes.byref(info))
        resources = self.r.XRRGetScreenResources(self.display, self.root)
        self.r.XRRAddOutputMode(self.display, resources.contents.outputs[0], mode)
        self.r.XRRFreeScreenResources(resources)
        self.x.XSync(self.display, 0)

    def current_mode(self):
        resources = self.r.XRRGetScreenResources(self.display, self.root)
        crtc = self.r.XRRGetCrtcInfo(self.display, resources, resources.contents.crtcs[0])
        size = (crtc.contents.width, crtc.contents.height)
        self.r.XRRFreeCrtcInfo(crtc)
        self.r.XRRFreeScreenResources(resources)
        return size

    def set_mode(self, width, height):
        """Shows the output's mode of that size, as a user's xrandr --mode would (the screen
        keeps its size)."""
        self.r.XRRSetCrtcConfig.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                            ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ushort,
                                            ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        resources = self.r.XRRGetScreenResources(self.display, self.root)
        res = resources.contents
        mode = next(res.modes[i].id for i in range(res.nmode)
                    if (res.modes[i].width, res.modes[i].height) == (width, height))
        output = ctypes.c_ulong(res.outputs[0])
        status = self.r.XRRSetCrtcConfig(self.display, resources, res.crtcs[0], 0, 0, 0, mode, 1,
                                         ctypes.byref(output), 1)
        self.r.XRRFreeScreenResources(resources)
        self.x.XSync(self.display, 0)
        if status != 0:
            raise RuntimeError("the display refused the %dx%d mode" % (width, height))
