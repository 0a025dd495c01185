"""A private Xvfb with the real program in it, for window tests: start, screenshot, menus."""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdisplay import start_xvfb  # noqa: E402


class Session:
    def __init__(self, width=1280, height=1024):
        self.server, display = start_xvfb(f"{width}x{height}x24")
        self.env = dict(os.environ)
        self.env["DISPLAY"] = display
        # No sound card here: OpenAL Soft's null backend lets the soundscape start.
        self.env.setdefault("ALSOFT_DRIVERS", "null")
        self.program = None
        self.window = None

    def run(self, *args, **kwargs):
        return subprocess.run(list(args), env=self.env, check=True, capture_output=True, text=True,
                              timeout=30, **kwargs).stdout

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
        if self.program is not None and self.program.poll() is None:
            self.program.send_signal(signal.SIGTERM)
            try:
                self.program.wait(5)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()
        self.server.terminate()
        self.server.wait()
