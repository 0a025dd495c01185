#!/usr/bin/env python3
"""Each figure of the frame-cost, memory and start-up targets beside its target, one line per
figure, from the benchmarks that measure it:

  memory            peak resident memory from the start through the first menu and 10 s of the
                    scene, sound on, Music off (the program's default), empty shader cache
  memory-music-on   the same with Music switched on, the default soundfont
  first-frame       the first scene frame from the process's start, empty and filled shader cache
  first-note        the music's first note after Music on, from the command
  frame-cost        the paced processor per frame against an earlier build, at 800 x 600 and
                    1920 x 1080, with the frame interval

Usage: targets.py BUILD [--before PROGRAM] [FIGURE ...]
    BUILD the build folder (its palmcrest, frame_probe.so, compile_probe.so, music_bench); the
    figures named, or all; PROGRAM the earlier build's palmcrest that frame-cost compares against
    (without it frame-cost says it was not measured). `targets.py BUILD PROGRAM` is the same as
    `--before PROGRAM`. Starts its own Xvfb displays. Pin it with taskset: the rasterizer starts
    a thread per core it may use."""

import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
from xdisplay import start_xvfb  # noqa: E402

MEMORY_TARGET_MIB = 160
MUSIC_MEMORY_TARGET_MIB = 175
COLD_TARGET_MS, WARM_TARGET_MS = 250, 150
FIRST_NOTE_TARGET_MS = 300
FRAME_RATIO_TARGET = 0.80
SLOT_MS, SLOT_TOLERANCE_MS = 28.0, 1.0
FIGURES = ("memory", "memory-music-on", "first-frame", "first-note", "frame-cost")


def verdict(met):
    return "met" if met else "not met"


def run(command, env):
    return subprocess.run(command, env=env, check=True, capture_output=True, text=True).stdout


def environment(build):
    env = dict(os.environ, ALSOFT_DRIVERS="null",
               PALMCREST_FRAME_PROBE=os.path.join(build, "bench", "frame_probe", "frame_probe.so"),
               PALMCREST_COMPILE_PROBE=os.path.join(build, "bench", "footprint", "compile_probe.so"))
    env.pop("LP_NUM_THREADS", None)
    return env


def on_display(env, measure):
    """measure(env) on an Xvfb of its own whose monitor is over a megapixel, as the figures'
    machine has."""
    server, display = start_xvfb("1920x1200x24")
    try:
        return measure(dict(env, DISPLAY=display))
    finally:
        server.terminate()
        server.wait()


def memory(build, env):
    program = os.path.join(build, "palmcrest")
    out = on_display(env, lambda env: run([sys.executable, os.path.join(HERE, "footprint", "peak_rss.py"), "--rounds",
                                           "3", "--seconds", "10", "--menu", "this=" + program], env))
    peak = float(re.search(r"^this\s+([0-9.]+)", out, re.M).group(1))
    print("peak resident memory, start, first menu, 10 s, sound on, Music off: %.1f MiB (target <= %d MiB: %s)" %
          (peak, MEMORY_TARGET_MIB, verdict(peak <= MEMORY_TARGET_MIB)))


def memory_music_on(build, env):
    program = os.path.join(build, "palmcrest")
    out = on_display(env, lambda env: run([sys.executable, os.path.join(HERE, "footprint", "music_rss.py"), "--rounds",
                                           "3", "--seconds", "10", "this=" + program], env))
    peak = float(re.search(r"^this\s+[0-9.]+\s+([0-9.]+)", out, re.M).group(1))
    print("peak resident memory, start, 10 s, sound on, Music on: %.1f MiB (target <= %d MiB: %s)" %
          (peak, MUSIC_MEMORY_TARGET_MIB, verdict(peak <= MUSIC_MEMORY_TARGET_MIB)))


def first_frame(build, env):
    program = os.path.join(build, "palmcrest")
    out = on_display(env, lambda env: run([sys.executable, os.path.join(HERE, "footprint", "first_frame.py"),
                                           "--rounds", "5", "this=" + program], env))
    for cache, target in (("empty", COLD_TARGET_MS), ("filled", WARM_TARGET_MS)):
        row = re.search(r"^\| this \| %s \| ([0-9.]+) ms \| ([0-9.]+) ms" % cache, out, re.M)
        scene = float(row.group(2))
        print("first scene frame from the process's start, %s shader cache: %.0f ms (target <= %d ms: %s)" %
              (cache, scene, target, verdict(scene <= target)))


def first_note(build, env):
    bench = os.path.join(build, "bench", "audio", "music_bench")
    notes = []
    for _ in range(5):
        # The benchmark plays into OpenAL Soft's wave output, which it sets up itself.
        out = run([bench, "first-note"], dict(env, ALSOFT_DRIVERS=""))
        found = re.search(r"first_note_ms ([0-9.]+)", out)
        notes.append(float(found.group(1)) if found else float("inf"))
    worst = max(notes)
    print("music's first note after Music on: %.1f ms median, %.1f ms at most of 5 (target <= %d ms: %s)" %
          (statistics.median(notes), worst, FIRST_NOTE_TARGET_MS, verdict(worst <= FIRST_NOTE_TARGET_MS)))


def frame_cost(build, env, before):
    program = os.path.join(build, "palmcrest")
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


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    build, args = os.path.abspath(args[0]), args[1:]
    before, figures = None, []
    while args:
        if args[0] == "--before" and len(args) > 1:
            before, args = args[1], args[2:]
        elif args[0] in FIGURES:
            figures, args = figures + [args[0]], args[1:]
        elif before is None and os.path.exists(args[0]):
            before, args = args[0], args[1:]
        else:
            sys.exit("targets.py: unknown figure %s\n%s" % (args[0], __doc__))
    env = environment(build)
    for figure in figures or FIGURES:
        if figure == "memory":
            memory(build, env)
        elif figure == "memory-music-on":
            memory_music_on(build, env)
        elif figure == "first-frame":
            first_frame(build, env)
        elif figure == "first-note":
            first_note(build, env)
        else:
            frame_cost(build, env, before)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
