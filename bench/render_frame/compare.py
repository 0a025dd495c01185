#!/usr/bin/env python3
"""Two builds of the frame benchmark side by side in one run: rounds of one run of each,
alternating which goes first, at each rasterizer thread count asked for, and a table of the
medians over the rounds. With --views, both also save the fixed set of views and each pair is
compared pixel by pixel (ImageMagick's compare -metric AE: the number of differing pixels).

Usage: compare.py BEFORE AFTER [--rounds N] [--frames N] [--threads default,1] [--views] [--size WxH]
Runs on an Xvfb display of its own. Pin it with taskset; the rasterizer starts its threads from
the cores it may use unless LP_NUM_THREADS says otherwise."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from xdisplay import TestFailure, start_xvfb  # noqa: E402

FIGURES = [("full_median", "full frame, median (ms)"), ("full_p99", "full frame, 99th percentile (ms)"),
           ("bare_median", "bare frame, median (ms)"), ("cpu_per_frame", "processor per full frame, all threads (ms)"),
           ("main_cpu_per_frame", "processor per full frame, main thread (ms)")]


def run(binary, env, args):
    out = subprocess.run([binary] + args, env=env, check=True, capture_output=True, text=True).stdout
    line = [l for l in out.splitlines() if l.startswith("frames=")][-1]
    return {k: float(v) for k, v in (item.split("=") for item in line.split())}


def environment(display, threads):
    env = dict(os.environ, DISPLAY=display, ALSOFT_DRIVERS="null")
    env.pop("LP_NUM_THREADS", None)
    if threads != "default":
        env["LP_NUM_THREADS"] = threads
    return env


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--frames", type=int, default=300)
    parser.add_argument("--threads", default="default,1")
    parser.add_argument("--views", action="store_true")
    parser.add_argument("--size", help="the window's size, WIDTHxHEIGHT (800x600 unless given)")
    options = parser.parse_args()
    size = ["--size", options.size] if options.size else []
    try:
        server, display = start_xvfb("2560x1600x24")
    except TestFailure as failure:
        raise SystemExit(str(failure))
    try:
        if options.views:
            compare_views(options, display, size)
        for threads in options.threads.split(",") if options.rounds > 0 else []:
            env = environment(display, threads)
            results = {"before": [], "after": []}
            for r in range(options.rounds):
                order = ("before", "after") if r % 2 == 0 else ("after", "before")
                for which in order:
                    binary = options.before if which == "before" else options.after
                    results[which].append(run(binary, env, size + ["--record", str(options.frames)]))
            print("\nLP_NUM_THREADS=%s, %d rounds of %d frames each, medians over the rounds" % (
                threads if threads != "default" else "(unset)", options.rounds, options.frames))
            print("| figure | before | after | change |")
            print("|---|---|---|---|")
            for key, title in FIGURES:
                b = statistics.median(x[key] for x in results["before"])
                a = statistics.median(x[key] for x in results["after"])
                print("| %s | %.3f | %.3f | %+.1f %% |" % (title, b, a, 100 * (a - b) / b))
            sys.stdout.flush()
    finally:
        server.terminate()
        server.wait()


def compare_views(options, display, size):
    env = environment(display, "default")
    with tempfile.TemporaryDirectory() as folder:
        for which, binary in (("before", options.before), ("after", options.after)):
            os.makedirs(os.path.join(folder, which))
            subprocess.run([binary] + size + ["--views", os.path.join(folder, which)], env=env, check=True)
        names = sorted(os.listdir(os.path.join(folder, "before")))
        print("| view | differing pixels (AE) |")
        print("|---|---|")
        differing = 0
        for name in names:
            result = subprocess.run(["compare", "-metric", "AE", os.path.join(folder, "before", name),
                                     os.path.join(folder, "after", name), "null:"], capture_output=True, text=True)
            count = result.stderr.strip()
            if count != "0":
                differing += 1
            print("| %s | %s |" % (name[:-4], count))
        print("views: %d, differing: %d" % (len(names), differing))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
