"""The real program on a private X display for the start view test: started, its OpenGL view
found, screenshots taken and menu keys typed."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdisplay import XDisplay, stop_process  # noqa: E402


class Session(XDisplay):
    def __init__(self, width=1280, height=1024):
        super().__init__(screen=f"{width}x{height}x24", prefix="palmcrest-start-view-")
        # No sound card here: OpenAL Soft's null backend lets the soundscape start.
        self.env.setdefault("ALSOFT_DRIVERS", "null")
        self.program = None
        self.window = None

    def run(self, *args, check_rc=True, timeout=30):
        return super().run(*args, check_rc=check_rc, timeout=timeout)

    def start_program(self, binary, extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        self.program = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.window = self.run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Palmcrest$").split()[0]
        return self.program

    def canvas(self):
        """(x, y, width, height) of the largest descendant window: the OpenGL view."""
        tree = self.run("xwininfo", "-root", "-tree")
        best = None
        for match in re.finditer(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)", tree):
            w, h = int(match.group(1)), int(match.group(2))
            x, y = int(match.group(5)), int(match.group(6))
            if w <= 800 and h < 600 and (best is None or w * h > best[2] * best[3]):
                best = (x, y, w, h)
        return best

    def screenshot(self, path):
        self.run("import", "-window", "root", path)

    def focus(self):
        self.run("xdotool", "windowfocus", "--sync", self.window)

    def keys(self, *names, delay=0.4):
        self.focus()
        for name in names:
            self.run("xdotool", "key", "--clearmodifiers", name)
            time.sleep(delay)

    def close(self):
        stop_process(self.program)
        super().close()
