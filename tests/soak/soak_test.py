#!/usr/bin/env python3
"""The soak run: the real program under Xvfb for PALMCREST_SOAK_FRAMES (100,000) unpaced
frames with the audio on OpenAL Soft's null backend, while every Render, Sound and Music
command, the wireframe switch and the menu's hiding are given at random moments.

Passes when the program neither crashes nor lets an exception escape, its resident memory
after the first thousand frames grows by no more than 2 MB (the peak of the run's last quarter
against that of its first), the frame counter, the tide and the flag
are within their ranges at the end (read with gdb from the stopped process), and Esc then
ends it with status 0."""

import json
import math
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

BIN = os.environ["PALMCREST_BIN"]
SHIM = os.environ["PALMCREST_SOAK_SHIM"]
FRAMES = int(os.environ.get("PALMCREST_SOAK_FRAMES", "100000"))
SEED = int(os.environ.get("PALMCREST_SOAK_SEED", "20261221"))
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.environ.get("PALMCREST_ARTIFACTS", tempfile.gettempdir()), "soak")

# A sanitizer build keeps freed memory in quarantine: its resident size says nothing there.
CHECK_MEMORY = os.environ.get("PALMCREST_SOAK_CHECK_MEMORY", "1") != "0"
MEMORY_SLACK_KIB = 2048
FLAT_FROM_FRAME = 1000

# Menu mnemonics: Alt + the popup's letter, then the item's letter.
RENDER = [("Sky", "s"), ("Terrain", "t"), ("Ocean", "o"), ("Palms", "p"), ("Raft", "r"), ("Crates", "c"),
          ("Seagulls", "a")]
ACTIONS = ([("Render > " + name, ["alt+r", key]) for name, key in RENDER] +
           [("Sound on", ["alt+o", "s"]), ("Sound off", ["alt+o", "o"]),
            ("Music on", ["alt+m", "m"]), ("Music off", ["alt+m", "u"]),
            ("Wireframe", ["alt+e", "w"]), ("Solid", ["alt+e", "s"])])


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))


class Display:
    """Xvfb on a display number of its own."""

    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp"], pass_fds=(write_fd,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        check(number != "", "Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=60).stdout

    def keys(self, window, keys):
        # GTK ignores synthetic key events sent to a window: focus it, then type through XTEST.
        self.run("xdotool", "windowfocus", "--sync", str(window))
        self.run("xdotool", "key", "--delay", "80", *keys)

    def close(self):
        self.server.terminate()
        self.server.wait(10)


def soak_log(path):
    """The shim's lines: (kind, frame, resident KiB, ns)."""
    try:
        with open(path) as f:
            return [(p[0], int(p[1]), int(p[2]), int(p[3])) for p in (line.split() for line in f) if len(p) == 4]
    except FileNotFoundError:
        return []


def read_state(pid):
    out = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-x", os.path.join(HERE, "read_scene_state.py")],
                         capture_output=True, text=True, timeout=300).stdout
    for line in out.splitlines():
        if line.startswith("SCENE_STATE "):
            return json.loads(line[len("SCENE_STATE "):])
    raise Failure("gdb could not read the scene's state:\n" + out[-3000:])


def check_state(state):
    problems = []
    if not 0 <= state["frame_count"] <= 1999:
        problems.append("frame counter %d outside 0..1999" % state["frame_count"])
    # The tide turns once past 11 or 6, by less than one step of 0.04 or 0.03.
    if not 6.0 - 0.03 - 1e-4 <= state["tide_level"] <= 11.0 + 0.04 + 1e-4:
        problems.append("tide level %.4f outside 5.97..11.04" % state["tide_level"])
    if min(abs(state["tide_speed"] - 0.03), abs(state["tide_speed"] + 0.04)) > 1e-6:
        problems.append("tide speed %.5f is neither +0.03 nor -0.04" % state["tide_speed"])
    # The flag: x and y never move; the mast edge stays flat; every other row holds one of the
    # starting displacements sin(8 degrees x i), the rows only rotated.
    grid = state["flag_grid"]
    start = sorted(math.sin(math.radians(8.0 * i)) for i in range(1, 23))
    for j in range(23):
        for i in range(23):
            x, y, z = grid[i][j]
            if abs(x - (i / 5 - 4.5)) > 1e-4 or abs(y - (j / 5 - 4.5)) > 1e-4:
                problems.append("flag point (%d, %d) moved in its plane: %s" % (i, j, grid[i][j]))
        if abs(grid[0][j][2]) > 1e-6:
            problems.append("flag's mast edge displaced at row %d: %f" % (j, grid[0][j][2]))
        column = sorted(grid[i][j][2] for i in range(1, 23))
        if any(abs(a - b) > 1e-4 for a, b in zip(column, start)):
            problems.append("flag column %d holds displacements it never started with" % j)
    return problems


def main():
    os.makedirs(OUT, exist_ok=True)
    log_path = os.path.join(OUT, "soak.log")
    actions_path = os.path.join(OUT, "actions.log")
    err_path = os.path.join(OUT, "stderr.txt")
    config = tempfile.mkdtemp(prefix="palmcrest-soak-")
    display = Display()
    env = dict(display.env, ALSOFT_DRIVERS="null", XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=config,
               LD_PRELOAD=SHIM, PALMCREST_SOAK_LOG=log_path, PALMCREST_SOAK_STOP_AT=str(FRAMES))
    err = open(err_path, "w")
    program = subprocess.Popen([BIN], env=env, stdout=err, stderr=err)
    rng = random.Random(SEED)
    given = []
    try:
        window = wait_for(lambda: (display.run("xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                                               "--name", "^Palmcrest$").split() or [None])[0], 60,
                          "the main window")
        wait_for(lambda: soak_log(log_path), 60, "the first frame")
        started = time.monotonic()
        menu_shown = True
        shown = {name: 1 for name, _ in RENDER}  # what the program should show, by the commands given
        with open(actions_path, "w") as actions:
            while not any(kind == "stopped" for kind, *_ in soak_log(log_path)):
                check(program.poll() is None, "the program ended during the run, status %s" % program.returncode)
                time.sleep(rng.uniform(0.1, 1.5))
                if rng.random() < 0.12:
                    name, keys = ("Hide Menu (F1)" if menu_shown else "Show Menu (F1)"), ["F1"]
                    menu_shown = not menu_shown
                elif not menu_shown:
                    continue  # no menu to give commands through until it is shown again
                else:
                    name, keys = rng.choice(ACTIONS)
                if any(kind == "stopped" for kind, *_ in soak_log(log_path)):
                    break
                logged = soak_log(log_path)[-1][1]
                actions.write("%7.1f s  (frame %6d logged last)  %s\n" % (time.monotonic() - started, logged, name))
                actions.flush()
                display.keys(window, keys)
                given.append(name)
                if name.startswith("Render > "):
                    shown[name[len("Render > "):]] ^= 1
        elapsed = time.monotonic() - started
        check(program.poll() is None, "the program ended at the last frame, status %s" % program.returncode)

        state = read_state(program.pid)
        program.send_signal(signal.SIGCONT)
        problems = check_state(state)
        # The commands reached the program: what it shows is what they asked for.
        if state["shown"] != shown or state["menu_shown"] != int(menu_shown):
            problems.append("the program shows %s with the menu %s; the commands asked for %s with the menu %s" % (
                state["shown"], state["menu_shown"], shown, int(menu_shown)))

        # Memory: what the commands switch on and off (music, elements, the rasterizer's own
        # buffers) moves the resident size up and down by a few MB. A leak shows as a trend: the
        # highest sample of the last quarter of the run above the highest of the first quarter.
        samples = [(frame, kib) for kind, frame, kib, _ in soak_log(log_path) if kind == "frame"]
        flat = [kib for frame, kib in samples if frame >= FLAT_FROM_FRAME]
        quarter = max(1, len(flat) // 4)
        growth = max(flat[-quarter:]) - max(flat[:quarter]) if flat else 0
        print("%d frames in %.0f s (%.2f ms a frame), %d commands given" % (FRAMES, elapsed, 1000 * elapsed / FRAMES,
                                                                            len(given)))
        print("resident memory: %d KiB at frame %d; from frame %d on %d..%d KiB, the last quarter's peak %+d KiB "
              "against the first quarter's" % (samples[0][1], samples[0][0], FLAT_FROM_FRAME, min(flat), max(flat),
                                               growth))
        print("end state: frame counter %d, tide %.3f (speed %+.2f), menu shown %d" % (
            state["frame_count"], state["tide_level"], state["tide_speed"], state["menu_shown"]))
        if CHECK_MEMORY and growth > MEMORY_SLACK_KIB:
            problems.append("resident memory grew by %d KiB over the run (more than %d KiB)" % (growth, MEMORY_SLACK_KIB))

        # Esc ends the program normally.
        time.sleep(0.5)
        display.keys(window, ["Escape"])
        try:
            status = program.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after Esc")
        err.close()
        with open(err_path) as f:
            output = f.read()
        if status != 0:
            problems.append("the program ended with status %d after Esc" % status)
        for sign in ("terminate called", "exception", "AddressSanitizer", "LeakSanitizer", "runtime error"):
            if sign in output:
                problems.append("standard error shows %r" % sign)
        shown = problems[:12] + (["... and %d more" % (len(problems) - 12)] if len(problems) > 12 else [])
        check(not problems, "\n".join(shown) + "\n--- standard error (last lines):\n" + output[-2000:])
        print("soak passed")
        return 0
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGCONT)
            program.kill()
            program.wait(10)
        display.close()


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)
