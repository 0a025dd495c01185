#!/usr/bin/env python3
"""The soak run: the real program under Xvfb for PALMCREST_SOAK_FRAMES (100,000) unpaced
frames with the audio on OpenAL Soft's null backend, while every Render, Sound and Music
command, the wireframe switch and the menu's hiding are given at random moments.

The run begins with a warm-up (every command once, then back to the start's state) and ends in
the start's state again. Passes when the program neither crashes nor lets an exception escape,
its resident memory in the start's state at the end is within 2 MB of what it was after the
warm-up, what it shows is what the commands asked for, the frame counter, the tide and the flag
are within their ranges at the end (read with gdb from the stopped process), and Esc then
ends it with status 0."""

import json
import math
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdisplay import TestFailure, XDisplay, check, run_script, wait_for  # noqa: E402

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
SAMPLE_EVERY = 250     # frames between the shim's samples of the resident size
SETTLE_FRAMES = 2000   # frames the start's state runs before its size is taken
FINAL_FRAMES = int(os.environ.get("PALMCREST_SOAK_FINAL_FRAMES", "12000"))  # frames of the final phase

# Menu mnemonics: Alt + the popup's letter, then the item's letter.
RENDER = [("Sky", "s"), ("Terrain", "t"), ("Ocean", "o"), ("Palms", "p"), ("Raft", "r"), ("Crates", "c"),
          ("Seagulls", "a")]
ACTIONS = ([("Render > " + name, ["alt+r", key]) for name, key in RENDER] +
           [("Sound on", ["alt+o", "s"]), ("Sound off", ["alt+o", "o"]),
            ("Music on", ["alt+m", "m"]), ("Music off", ["alt+m", "u"]),
            ("Wireframe", ["alt+e", "w"]), ("Solid", ["alt+e", "s"])])


Failure = TestFailure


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


class Driver:
    """Gives the commands and keeps what the program should be showing because of them."""

    def __init__(self, display, window, program, log_path, actions):
        self.display, self.window, self.program, self.log_path = display, window, program, log_path
        self.actions = actions
        self.started = time.monotonic()
        self.menu_shown = True
        self.shown = {name: 1 for name, _ in RENDER}
        self.wireframe = False
        self.sound_on = True
        self.music_on = False
        self.given = 0

    def logged_frame(self):
        log = soak_log(self.log_path)
        return log[-1][1] if log else 0

    def stopped(self):
        return any(kind == "stopped" for kind, *_ in soak_log(self.log_path))

    def give(self, name, keys):
        check(self.program.poll() is None, "the program ended during the run, status %s" % self.program.returncode)
        self.actions.write("%7.1f s  (frame %6d logged last)  %s\n" % (time.monotonic() - self.started,
                                                                        self.logged_frame(), name))
        self.actions.flush()
        self.display.keys(self.window, *keys)
        self.given += 1
        if name.startswith("Render > "):
            self.shown[name[len("Render > "):]] ^= 1
        elif name.endswith("(F1)"):
            self.menu_shown = not self.menu_shown
        elif name in ("Wireframe", "Solid"):
            self.wireframe = name == "Wireframe"
        elif name.startswith("Sound"):
            self.sound_on = name == "Sound on"
        elif name.startswith("Music"):
            self.music_on = name == "Music on"

    def toggle_menu(self):
        self.give("Hide Menu (F1)" if self.menu_shown else "Show Menu (F1)", ["F1"])

    def random_command(self, rng):
        if rng.random() < 0.12:
            self.toggle_menu()
        elif self.menu_shown:  # commands go through the menu, when it is there
            self.give(*rng.choice(ACTIONS))

    def restore(self):
        """Back to the state of the start: everything shown, solid, sound on, music off."""
        if not self.menu_shown:
            self.toggle_menu()
        for name, key in RENDER:
            if not self.shown[name]:
                self.give("Render > " + name, ["alt+r", key])
        self.give("Solid", ["alt+e", "s"])
        self.give("Sound on", ["alt+o", "s"])
        self.give("Music off", ["alt+m", "u"])


def floor_between(log_path, first, last):
    """The lowest resident size sampled between two frames (KiB)."""
    values = [kib for kind, frame, kib, _ in soak_log(log_path) if kind == "frame" and first < frame <= last]
    return min(values) if values else None


def main():
    check(shutil.which("gdb") is not None, "gdb is needed to read the end state (Debian package gdb)")
    os.makedirs(OUT, exist_ok=True)
    log_path = os.path.join(OUT, "soak.log")
    actions_path = os.path.join(OUT, "actions.log")
    err_path = os.path.join(OUT, "stderr.txt")
    config = tempfile.mkdtemp(prefix="palmcrest-soak-")
    display = XDisplay(prefix="palmcrest-soak-")
    env = dict(display.env, ALSOFT_DRIVERS="null", XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=config,
               LD_PRELOAD=SHIM, PALMCREST_SOAK_LOG=log_path, PALMCREST_SOAK_LOG_EVERY=str(SAMPLE_EVERY),
               PALMCREST_SOAK_STOP_AT=str(FRAMES))
    # The shim is preloaded ahead of a sanitizer's runtime, which would otherwise refuse to start.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0"]))
    err = open(err_path, "w")
    program = subprocess.Popen([BIN], env=env, stdout=err, stderr=err)
    rng = random.Random(SEED)
    try:
        window = wait_for(lambda: (display.run("xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                                               "--name", "^Palmcrest$").split() or [None])[0], 60,
                          "the main window")
        wait_for(lambda: soak_log(log_path), 60, "the first frame")
        with open(actions_path, "w") as actions:
            driver = Driver(display, window, program, log_path, actions)
            # Warm-up: every command once (first uses load what they need for good: the music's
            # instruments, the rasterizer's buffers), then back to the start's state, whose
            # resident size is the baseline.
            for name, keys in rng.sample(ACTIONS, len(ACTIONS)):
                driver.give(name, keys)
            driver.toggle_menu()
            driver.toggle_menu()
            driver.restore()
            warmed = driver.logged_frame()
            wait_for(lambda: driver.logged_frame() >= warmed + SETTLE_FRAMES, 120, "the warm-up to settle")
            baseline = floor_between(log_path, warmed + SETTLE_FRAMES // 2, warmed + SETTLE_FRAMES)
            # The soak: commands at random moments until near the end, then the start's state again.
            while driver.logged_frame() < FRAMES - FINAL_FRAMES and not driver.stopped():
                time.sleep(rng.uniform(0.1, 1.5))
                driver.random_command(rng)
            check(not driver.stopped(), "the run ended before its final phase; give it more frames")
            driver.restore()
            restored = driver.logged_frame()
            wait_for(driver.stopped, 1200, "the last frame")
        elapsed = time.monotonic() - driver.started
        check(program.poll() is None, "the program ended at the last frame, status %s" % program.returncode)
        check(restored + SETTLE_FRAMES // 2 < FRAMES, "too few frames after the final phase began")
        final = floor_between(log_path, restored + SETTLE_FRAMES // 2, FRAMES)

        state = read_state(program.pid)
        program.send_signal(signal.SIGCONT)
        problems = check_state(state)
        # The commands reached the program: what it shows is what they asked for.
        if state["shown"] != driver.shown or state["menu_shown"] != int(driver.menu_shown):
            problems.append("the program shows %s with the menu %s; the commands asked for %s with the menu %s" % (
                state["shown"], state["menu_shown"], driver.shown, int(driver.menu_shown)))

        # Memory: what the commands switch on and off (the menu bar's height resizes the drawing
        # surface, the music plays or not) moves the resident size by a few MB; a leak shows as
        # the same state costing more at the end than after the warm-up.
        samples = [(frame, kib) for kind, frame, kib, _ in soak_log(log_path) if kind == "frame"]
        later = [kib for frame, kib in samples if frame >= FLAT_FROM_FRAME]
        growth = final - baseline
        print("%d frames in %.0f s (%.2f ms a frame), %d commands given" % (FRAMES, elapsed, 1000 * elapsed / FRAMES,
                                                                            driver.given))
        print("resident memory: %d KiB at frame 1; %d..%d KiB from frame %d on; in the start's state %d KiB "
              "after the warm-up (frame %d) and %d KiB at the end (frame %d): %+d KiB" % (
                  samples[0][1], min(later), max(later), FLAT_FROM_FRAME, baseline, warmed, final, restored, growth))
        print("end state: frame counter %d, tide %.3f (speed %+.2f), menu shown %d" % (
            state["frame_count"], state["tide_level"], state["tide_speed"], state["menu_shown"]))
        if CHECK_MEMORY and growth > MEMORY_SLACK_KIB:
            problems.append("resident memory grew by %d KiB over the run (more than %d KiB)" % (growth, MEMORY_SLACK_KIB))

        # Esc ends the program normally.
        time.sleep(0.5)
        display.keys(window, "Escape")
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
    run_script(main)
