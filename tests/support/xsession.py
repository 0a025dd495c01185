"""A private X display (Xvfb, optionally with openbox) and the real program running on it,
with the frame probe preloaded so that tests can read when frames are presented. ProgramRun is
what every run of the program under test shares (its windows, its standard error, its end);
the hardening tests build their runs on it too."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdisplay import TIMEOUT_SCALE, TestFailure, XDisplay, check, stop_process, wait_for  # noqa: E402,F401

BIN = os.environ.get("PALMCREST_BIN", "palmcrest")
PROBE = os.environ.get("PALMCREST_FRAME_PROBE", "")
ARTIFACTS = os.environ.get("PALMCREST_ARTIFACTS", tempfile.gettempdir())


class XSession(XDisplay):
    """Xvfb on a free display number; with wm=True also openbox as window manager."""

    def __init__(self, wm=False, screen="1280x1024x24"):
        super().__init__(wm=wm, screen=screen)
        self.xvfb = self.server
        self.others = []

    def other_program(self, geometry):
        """Another program's window (xlogo) at geometry, once it shows; ended with the session."""
        self.others.append(subprocess.Popen(["xlogo", "-geometry", geometry], env=self.env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        return wait_for(lambda: self.x("xdotool", "search", "--onlyvisible", "--class", "XLogo").split(), 10,
                        "another program's window")[0]

    def close(self):
        for other in self.others:
            other.terminate()
        super().close()

    def x(self, *args, check_rc=False):
        return self.run(*args, check_rc=check_rc, timeout=30)

    def key(self, window, *keys):
        self.keys(window, *keys, delay=60, check_rc=True)

    def geometry(self, window):
        info = self.x("xwininfo", "-id", str(window))
        get = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return {"x": get("Absolute upper-left X"), "y": get("Absolute upper-left Y"),
                "width": get("Width"), "height": get("Height"),
                "viewable": "IsViewable" in info}

    def children(self, window):
        out = self.x("xwininfo", "-children", "-id", str(window))
        found = []
        for m in re.finditer(r"^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", out, re.M):
            found.append({"id": int(m.group(1), 16), "width": int(m.group(2)), "height": int(m.group(3)),
                          "x": int(m.group(4)), "y": int(m.group(5))})
        return found

    def active_window(self):
        out = self.x("xprop", "-root", "_NET_ACTIVE_WINDOW")
        m = re.search(r"window id # (0x[0-9a-f]+)", out)
        return int(m.group(1), 16) if m else 0


class ProgramRun:
    """One run of the program on a display (an XDisplay), standard output and error in a file.
    Subclasses set self.process, self.err and self.err_path as they start it."""

    MAIN_WINDOW_TIMEOUT = 15
    EXIT_TIMEOUT = 15

    def __init__(self, session):
        self.session = session

    def stderr(self):
        self.err.flush()
        with open(self.err_path) as f:
            return f.read()

    def check_status(self, status, expected, what):
        """A status check that shows, when it fails, what the program said on standard error."""
        check(status == expected, "%s: status %d, not %d; the program's standard error:\n%s" % (
            what, status, expected, self.stderr()[-3000:]))

    def windows(self, name):
        # xdotool matches names without regard to case; the caption of the main window
        # ("Palmcrest") and of a message box ("palmcrest") differ only in case.
        args = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid), "--name", "^%s$" % name]
        found = []
        for w in self.session.run(*args, timeout=30).split():
            title = self.session.run("xprop", "-id", w, "WM_NAME", timeout=30)
            if title.strip().endswith('= "%s"' % name):
                found.append(int(w))
        return found

    def main_window(self, timeout=None):
        return wait_for(lambda: next(iter(self.windows("Palmcrest")), 0), timeout or self.MAIN_WINDOW_TIMEOUT,
                        "the main window")

    def wait_exit(self, timeout=None):
        timeout = timeout or self.EXIT_TIMEOUT
        try:
            return self.process.wait(timeout * TIMEOUT_SCALE)
        except subprocess.TimeoutExpired:
            raise TestFailure("the program did not exit within %d s" % timeout)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)
        self.err.close()


class Program(ProgramRun):
    """One run of the real program on a session, its output in files, frames logged by the probe."""

    def __init__(self, session, name, config=None, snapshot=False, env=None):
        super().__init__(session)
        # Kept after the run (pictures, frame logs, output) for a look after a failure.
        self.dir = os.path.join(ARTIFACTS, "shell", name)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir, exist_ok=True)
        self.config = config or os.path.join(session.tmp, "config")
        self.log = os.path.join(self.dir, "frames.log")
        # The probe keeps the first presented frame (the loading screen) and the second (the
        # first scene frame).
        self.snapshot = os.path.join(self.dir, "first-frame.ppm") if snapshot else ""
        self.scene_snapshot = os.path.join(self.dir, "first-scene-frame.ppm") if snapshot else ""
        self.err_path = os.path.join(self.dir, "stderr.txt")
        run_env = dict(session.env, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=session.tmp,
                       ALSOFT_DRIVERS="null", PALMCREST_FRAME_LOG=self.log,
                       PALMCREST_FRAME_SNAPSHOT=",".join(filter(None, (self.snapshot, self.scene_snapshot))))
        if PROBE:
            run_env["LD_PRELOAD"] = PROBE
        run_env.update(env or {})
        self.started = time.monotonic()
        self.err = open(self.err_path, "w")
        self.process = subprocess.Popen([BIN], env=run_env, stdout=self.err, stderr=self.err)

    def wait_stderr(self, text, timeout=15):
        return wait_for(lambda: text in self.stderr(), timeout, repr(text) + " on standard error")

    def escape_ends(self, window, message="Esc should end the program with status 0"):
        """Esc in the window: the program ends with status 0."""
        self.session.key(window, "Escape")
        check(self.wait_exit() == 0, message)

    def message_box(self, timeout=15):
        caption = os.path.basename(BIN)
        return wait_for(lambda: next(iter(self.windows(caption)), 0), timeout, "a message box")

    def dismiss_box(self):
        box = self.message_box()
        self.session.key(box, "Return")
        wait_for(lambda: box not in self.windows(os.path.basename(BIN)), 10, "the box to close")

    def swaps(self):
        try:
            with open(self.log) as f:
                return [int(line.split()[1]) for line in f if line.startswith("swap ")]
        except FileNotFoundError:
            return []

    def load_time(self):
        with open(self.log) as f:
            for line in f:
                if line.startswith("load "):
                    return int(line.split()[1])
        return None

    def wait_frames(self, count, timeout=15):
        base = len(self.swaps())
        wait_for(lambda: len(self.swaps()) >= base + count, timeout, "%d more frames" % count)



def frame_intervals_ms(swaps):
    return [(b - a) / 1e6 for a, b in zip(swaps, swaps[1:])]


def median(values):
    ordered = sorted(values)
    n = len(ordered)
    return (ordered[n // 2] + ordered[(n - 1) // 2]) / 2 if n else float("nan")


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    check(m is not None, "not a PPM picture: " + path)
    width, height = int(m.group(1)), int(m.group(2))
    pixels = data[m.end():]
    return width, height, lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


def capture(session, window, path):
    """A picture of the window as the X server shows it, kept at path; as read_ppm returns it."""
    session.x("import", "-window", str(window), "-depth", "8", path, check_rc=True)
    return read_ppm(path)


def differing_pixels(first, second, width, height, threshold=40):
    """How many pixels of two pictures (read_ppm's accessors) differ by more than the threshold."""
    count = 0
    for y in range(height):
        for x in range(width):
            if sum(abs(a - b) for a, b in zip(first(x, y), second(x, y))) > threshold:
                count += 1
    return count


def run(test):
    """Runs test(), prints the outcome, exits 0 on success and 1 on failure."""
    import sys
    import traceback
    try:
        test()
    except TestFailure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    except Exception:
        traceback.print_exc()
        sys.exit(1)
    print("PASSED")
