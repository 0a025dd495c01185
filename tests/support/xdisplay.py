"""Shared support of the window tests: failures, waiting, and a private X display (Xvfb on a
display number of its own, optionally with openbox as window manager), so that tests can run
in parallel. Test scripts put this folder on sys.path and import it.

The one Xvfb starter of the scripts: shell scripts start theirs through it too (xvfb.sh runs
`python3 xdisplay.py SCREEN`, which leaves the server running and prints its process id and
display name)."""

import os
import shutil
import subprocess
import sys
import tempfile
import time


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def run_script(main):
    """Ends a test script with main()'s status, or with 1 and the failure's message."""
    try:
        sys.exit(main())
    except TestFailure as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)


# Waits are upper bounds, met at once when things work; a loaded machine (a sanitizer build,
# many tests at a time) may stretch them by this factor.
TIMEOUT_SCALE = float(os.environ.get("PALMCREST_TIMEOUT_SCALE", "1"))


def wait_for(predicate, timeout, what):
    # Most predicates start a program (xdotool, xprop): the pause between tries grows, so that a
    # long wait idles instead of keeping a small machine busy with them.
    deadline = time.monotonic() + timeout * TIMEOUT_SCALE
    pause = 0.02
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(pause)
        pause = min(pause * 1.5, 0.25)
    raise TestFailure("timed out after %.1f s waiting for %s" % (timeout, what))


def stop_process(process, grace=5):
    """Asks a process to end (SIGTERM) and waits for it; kills it after grace seconds."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def start_xvfb(screen="1280x1024x24"):
    """Starts Xvfb on a free display; returns the server process and the display name once the
    server answers clients.

    -noreset: an X server resets when its last client leaves and refuses connections while it
    does; without it a program connecting just after the readiness probe left sometimes finds
    no display when many tests start at once."""
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp",
                               "-noreset"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        number = pipe.readline().strip()
    if number == "":
        server.kill()
        raise TestFailure("Xvfb did not start")
    display = ":" + number
    env = dict(os.environ, DISPLAY=display)
    answers = lambda: subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, timeout=30).returncode == 0
    try:
        wait_for(answers, 30, "Xvfb on %s to answer" % display)
    except TestFailure:
        stop_process(server)
        raise
    return server, display


class XDisplay:
    """A private X display; with wm=True also openbox as window manager."""

    def __init__(self, wm=False, screen="1280x1024x24", prefix="palmcrest-x-"):
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        self.server, self.display = start_xvfb(screen)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.wm = None
        if wm:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root"), 10,
                     "openbox to take the display")

    def run(self, *args, check_rc=False, timeout=60):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=timeout)
        if check_rc and result.returncode != 0:
            raise TestFailure("%s failed: %s" % (" ".join(args), result.stderr))
        return result.stdout

    def keys(self, window, *keys, delay=80, check_rc=False):
        # GTK ignores synthetic key events sent to a window: focus it, then type through XTEST.
        self.run("xdotool", "windowfocus", "--sync", str(window))
        time.sleep(0.1)
        self.run("xdotool", "key", "--delay", str(delay), *keys, check_rc=check_rc)

    def close(self):
        for process in (self.wm, self.server):
            stop_process(process)
        shutil.rmtree(self.tmp, ignore_errors=True)


def main(args):
    """xdisplay.py [SCREEN]: starts Xvfb, prints "PID DISPLAY" once it answers, leaves it running."""
    try:
        server, display = start_xvfb(*args[:1])
    except TestFailure as failure:
        print(failure, file=sys.stderr)
        return 1
    print(server.pid, display, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
