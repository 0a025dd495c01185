#!/usr/bin/env python3
"""The frame cost, memory and start-up figures beside their targets, from the benchmarks that
measure them: peak resident memory from the start through the first menu and 10 s of the scene
(sound on, Music off: the program's default; then through the Music menu, Music off and on),
the first scene frame with an empty and a filled shader cache, and, given an earlier build,
the paced processor per frame of both side by side at 800 x 600 and 1920 x 1080 with the
frame interval.

Usage: targets.py BUILD [BEFORE_PROGRAM]
    BUILD the build folder (its palmcrest, frame_probe.so, compile_probe.so); BEFORE_PROGRAM
    the earlier build's palmcrest to compare the processor per frame against. Starts its own
    Xvfb displays. Pin it with taskset: the rasterizer starts a thread per core it may use."""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
from xdisplay import start_xvfb  # noqa: E402

MEMORY_TARGET_MIB = 160
MUSIC_MEMORY_TARGET_MIB = 175
COLD_TARGET_MS, WARM_TARGET_MS = 250, 150
FRAME_RATIO_TARGET = 0.80
SLOT_MS, SLOT_TOLERANCE_MS = 28.0, 1.0


def verdict(met):
    return "met" if met else "not met"


def run(command, env):
    return subprocess.run(command, env=env, check=True, capture_output=True, text=True).stdout


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    before = sys.argv[2] if len(sys.argv) > 2 else None
    program = os.path.join(build, "palmcrest")
    env = dict(os.environ, ALSOFT_DRIVERS="null",
               PALMCREST_FRAME_PROBE=os.path.join(build, "bench", "frame_probe", "frame_probe.so"),
               PALMCREST_COMPILE_PROBE=os.path.join(build, "bench", "footprint", "compile_probe.so"))
    env.pop("LP_NUM_THREADS", None)
    # A monitor over a megapixel, as the figures' machine has.
    server, display = start_xvfb("1920x1200x24")
    try:
        env["DISPLAY"] = display
        out = run([sys.executable, os.path.join(HERE, "footprint", "peak_rss.py"), "--rounds", "3", "--seconds", "10",
                   "--menu", "this=" + program], env)
        peak = float(re.search(r"^this\s+([0-9.]+)", out, re.M).group(1))
        print("peak resident memory, start, first menu, 10 s, sound on, Music off: %.1f MiB (target <= %d MiB: %s)" %
              (peak, MEMORY_TARGET_MIB, verdict(peak <= MEMORY_TARGET_MIB)))
        # The same through the Music menu (on a display of its own), with Music off and on.
        out = run([sys.executable, os.path.join(HERE, "footprint", "music_rss.py"), "--rounds", "3", "--seconds", "10",
                   "this=" + program], env)
        off, on = (float(v) for v in re.search(r"^this\s+([0-9.]+)\s+([0-9.]+)", out, re.M).groups())
        for state, value, target in (("off", off, MEMORY_TARGET_MIB), ("on", on, MUSIC_MEMORY_TARGET_MIB)):
            print("peak resident memory, start, Music menu, 10 s, sound on, Music %s, empty shader cache: "
                  "%.1f MiB (target <= %d MiB: %s)" % (state, value, target, verdict(value <= target)))
        out = run([sys.executable, os.path.join(HERE, "footprint", "first_frame.py"), "--rounds", "5",
                   "this=" + program], env)
        for cache, target in (("empty", COLD_TARGET_MS), ("filled", WARM_TARGET_MS)):
            row = re.search(r"^\| this \| %s \| ([0-9.]+) ms \| ([0-9.]+) ms" % cache, out, re.M)
            scene = float(row.group(2))
            print("first scene frame, %s shader cache: %.0f ms (target <= %d ms: %s)" %
                  (cache, scene, target, verdict(scene <= target)))
    finally:
        server.terminate()
        server.wait()
    if before is None:
        print("processor per frame against an earlier build: not measured (no earlier build given)")
        return
    for size in ("800x600", "1920x1080"):
        out = run([sys.executable, os.path.join(HERE, "spine", "spine.py"), "--compare", before, program, "3", "8",
                   "--screen", "1920x1200x24", "--size", size], env)

        def row(title):
            found = re.search(r"^\| %s \| ([0-9.]+) \| ([0-9.]+) \|" % re.escape(title), out, re.M)
            return float(found.group(1)), float(found.group(2))

        cpu_before, cpu_after = row("processor, % of one core")
        interval_before, interval_after = row("frame interval, median (ms)")
        # Processor per frame: the share over the frames it paid for.
        ratio = (cpu_after * interval_after) / (cpu_before * interval_before)
        print("processor per frame, %s, paced, against the earlier build: %.2f x (target <= %.2f x: %s)" %
              (size, ratio, FRAME_RATIO_TARGET, verdict(ratio <= FRAME_RATIO_TARGET)))
        print("frame interval, median, %s: %.2f ms (target %g +- %g ms: %s)" %
              (size, interval_after, SLOT_MS, SLOT_TOLERANCE_MS,
               verdict(abs(interval_after - SLOT_MS) <= SLOT_TOLERANCE_MS)))


if __name__ == "__main__":
    main()
