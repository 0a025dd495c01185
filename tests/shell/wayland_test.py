#!/usr/bin/env python3
"""Full screen in a Wayland session: the program runs through weston's Xwayland (weston's X11
backend on a private Xvfb, which gives it input). Alt+Enter fills the output with the scene;
the second Alt+Enter gives back the window with its title bar."""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import Program, XSession, check, read_ppm, run, stop_process, wait_for  # noqa: E402

OUTPUT = (1280, 1024)


class XwaylandSession(XSession):
    """weston with Xwayland on a host Xvfb; clients of this session talk to the Xwayland."""

    def __init__(self):
        self.host = XSession(wm=False)
        self.tmp = tempfile.mkdtemp(prefix="palmcrest-wl-")
        os.chmod(self.tmp, 0o700)
        log = os.path.join(self.tmp, "weston.log")
        self.weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland", "--socket=palmcrest-wl",
             "--width=%d" % OUTPUT[0], "--height=%d" % OUTPUT[1], "--idle-time=0", "--log=" + log],
            env=dict(self.host.env, XDG_RUNTIME_DIR=self.tmp), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        listening = lambda: os.path.exists(log) and re.search(r"xserver listening on display (:\d+)", open(log).read())
        self.display = wait_for(listening, 15, "weston's Xwayland").group(1)
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.tmp)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = None
        self.server = None
        self.others = []

    def screen(self, path):
        """What the output shows, read off the host display (the compositor's own picture)."""
        self.host.x("import", "-window", "root", "-depth", "8", path, check_rc=True)
        return read_ppm(path)

    def close(self):
        stop_process(self.weston)
        self.host.close()
        super().close()


def place(session, window):
    g = session.geometry(window)
    return (g["x"], g["y"], g["width"], g["height"])


def light_grey(pixel):
    """weston's title bar: light grey (seen at 187 to 190 and more, as the window's state
    changes), never the dark blue background it stands on."""
    return min(pixel) > 150 and max(pixel) - min(pixel) < 24


def title_bar(pixel_at, window):
    """The commonest colour of a strip above the window's top left, where the compositor draws
    its title bar: its background, whichever font and letters the title is drawn with."""
    counts = {}
    for y in range(window[1] - 20, window[1] - 3):
        for x in range(window[0] + 4, window[0] + 200):
            pixel = pixel_at(x, y)
            counts[pixel] = counts.get(pixel, 0) + 1
    return max(counts, key=counts.get)


def test():
    session = XwaylandSession()
    program = Program(session, "wayland")
    try:
        window = program.main_window(30)
        program.wait_frames(3)
        windowed = place(session, window)
        _, _, before = session.screen(os.path.join(program.dir, "windowed.ppm"))
        title = title_bar(before, windowed)
        check(light_grey(title), "no title bar above the window at first: %s" % (title,))

        session.key(window, "alt+Return")
        wait_for(lambda: place(session, window) == (0, 0) + OUTPUT, 10,
                 "the window to fill the output (it is at %s)" % (place(session, window),))
        program.wait_frames(5)
        check("Error" not in program.stderr(), "full screen reported an error: " + program.stderr())
        width, height, full = session.screen(os.path.join(program.dir, "full-screen.ppm"))
        # The scene reaches the output's far corner: the sea's blue or the land's green, not the
        # compositor's panel or background.
        corner = full(width - 4, height - 4)
        check(max(corner[1], corner[2]) > corner[0] + 30, "the output's corner is not the scene: %s" % (corner,))
        print("full screen filled the %d x %d output" % OUTPUT)

        session.key(window, "alt+Return")
        wait_for(lambda: place(session, window)[2:] == (800, 600), 10, "the 800 x 600 window again")
        program.wait_frames(5)
        back = place(session, window)
        _, _, after = session.screen(os.path.join(program.dir, "windowed-again.ppm"))
        title = title_bar(after, back)
        check(light_grey(title), "the window came back without its title bar: %s at %s" % (title, back))
        print("back to the framed window at %s (it was at %s)" % (back, windowed))

        program.escape_ends(window)
    finally:
        program.stop()
        session.close()


if __name__ == "__main__":
    run(test)
