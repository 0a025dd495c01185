#!/usr/bin/env python3
"""Peak resident memory of the real program as a user first meets it, builds side by side in
one run, with the music off (the program's default) and switched on.

Usage: music_rss.py [--rounds N] [--seconds S] LABEL=PROGRAM[,VAR=VALUE...] ...

Each run starts the program on a private Xvfb (1280 x 1024) with OpenAL Soft's null output, a
fresh home and an empty shader cache; waits for the first frames; opens the Music menu and
closes it (the first menu loads the toolkit's check-mark renderer); for the "music on" runs
chooses Music > Music on; lets the scene run for S seconds (default 10) with the sound on, then
reads the kernel's high-water mark (VmHWM). Each round runs every build in both states, the order
turning with the round; the table gives the medians over the rounds (default 3)."""

import os
import re
import shutil
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
sys.path.insert(0, os.path.join(root, "tests", "support"))
sys.path.insert(0, here)
import xsession  # noqa: E402
from peak_rss import parse  # noqa: E402


def run(session, program, settings, music, seconds):
    xsession.BIN = os.path.abspath(program)
    home = tempfile.mkdtemp(prefix="palmcrest-music-rss-")
    env = dict({"HOME": home, "XDG_CACHE_HOME": home + "/cache"}, **settings)
    run = xsession.Program(session, "music-rss", config=home + "/config", env=env)
    try:
        window = run.main_window()
        run.wait_frames(3)
        session.key(window, "alt+m")  # the Music menu, open
        time.sleep(0.5)
        session.key(window, "Escape")
        if music:
            session.key(window, "alt+m", "m")  # Music on
        time.sleep(seconds)
        with open("/proc/%d/status" % run.process.pid) as f:
            return int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))
    finally:
        run.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    rounds, seconds, builds = parse(sys.argv[1:])
    xsession.PROBE = xsession.PROBE or os.path.join(root, "build", "bench", "frame_probe", "frame_probe.so")
    variants = [(label, program, settings, music) for label, program, settings in builds for music in (False, True)]
    peaks = {(label, music): [] for label, _, _, music in variants}
    session = xsession.XSession(wm=False)
    try:
        for r in range(rounds):
            order = variants if r % 2 == 0 else list(reversed(variants))
            for label, program, settings, music in order:
                peak = run(session, program, settings, music, seconds)
                peaks[(label, music)].append(peak)
                print("round %d  %-12s %-9s %7.1f MiB" % (r + 1, label, "music on" if music else "music off",
                                                           peak / 1024), flush=True)
    finally:
        session.close()
    print("\n%-12s %16s %16s" % ("build", "music off, MiB", "music on, MiB"))
    for label, _, _ in builds:
        med = lambda values: sorted(values)[len(values) // 2] / 1024
        print("%-12s %16.1f %16.1f" % (label, med(peaks[(label, False)]), med(peaks[(label, True)])))


if __name__ == "__main__":
    main()
