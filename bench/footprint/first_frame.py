#!/usr/bin/env python3
"""Start-up of the real program, builds side by side in one run: from the process's start to
its first presented frame (the loading screen) and to its second (the first scene frame), with
an empty shader cache (cold: MESA_SHADER_CACHE_DISABLE=true) and with a filled one (warm: a
cache of the build's own, filled by one run before the rounds), and the programs the software
rasterizer compiles between the two frames, by kind.

Usage: first_frame.py [--rounds N] LABEL=PROGRAM ...
    on the X display in DISPLAY, with OpenAL Soft's null output; each round runs every build
    cold and warm, the order of the builds turning with the round; the medians over the rounds.
    PALMCREST_FRAME_PROBE and PALMCREST_COMPILE_PROBE name the two probes (frame_probe.so,
    compile_probe.so of any build). Pin the run with taskset: the rasterizer starts a thread
    per core it may use."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(program, cold, cache):
    home = tempfile.mkdtemp(prefix="first-frame-")
    frames, compiles = os.path.join(home, "frames.log"), os.path.join(home, "compiles.log")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), ALSOFT_DRIVERS="null",
               PALMCREST_FRAME_LOG=frames, PALMCREST_COMPILE_LOG=compiles,
               LD_PRELOAD=" ".join(os.path.abspath(os.environ[probe])
                                   for probe in ("PALMCREST_FRAME_PROBE", "PALMCREST_COMPILE_PROBE")
                                   if os.environ.get(probe)))
    if cold:
        env["MESA_SHADER_CACHE_DISABLE"] = "true"
    else:
        env["XDG_CACHE_HOME"] = cache
    start = time.monotonic_ns()  # the probes' clock
    process = subprocess.Popen([program], env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    swaps = []
    while time.monotonic_ns() - start < 30e9 and len(swaps) < 2:
        time.sleep(0.05)
        try:
            with open(frames) as f:
                swaps = [int(line.split()[1]) for line in f if line.startswith("swap")]
        except FileNotFoundError:
            pass
    process.kill()
    process.wait()
    if len(swaps) < 2:
        sys.exit("first_frame.py: %s showed no scene frame" % program)
    kinds = {}
    if os.path.exists(compiles):
        with open(compiles) as f:
            for line in f:
                fields = line.split()
                if swaps[0] <= float(fields[1]) * 1e9 < swaps[1]:
                    kind = fields[3].split("_variant")[0] if len(fields) > 3 else "?"
                    kinds[kind] = kinds.get(kind, 0) + 1
    shutil.rmtree(home)
    return (swaps[0] - start) / 1e6, (swaps[1] - start) / 1e6, kinds


def main():
    args = sys.argv[1:]
    rounds = 5
    if args[:1] == ["--rounds"]:
        rounds, args = int(args[1]), args[2:]
    builds = [arg.split("=", 1) for arg in args]
    if not builds or any(len(b) != 2 for b in builds):
        sys.exit(__doc__)
    builds = [(label, os.path.abspath(program)) for label, program in builds]
    caches = {label: tempfile.mkdtemp(prefix="first-frame-cache-") for label, _ in builds}
    for label, program in builds:
        run(program, False, caches[label])  # fills the build's cache
    results = {}
    for r in range(rounds):
        for label, program in builds if r % 2 == 0 else builds[::-1]:
            for cold in (True, False):
                loading, scene, kinds = run(program, cold, caches[label])
                results.setdefault((label, cold), []).append((loading, scene, kinds))
                print("round %d  %-10s %s  loading screen %6.1f ms  first scene frame %6.1f ms  compiled %s" %
                      (r + 1, label, "cold" if cold else "warm", loading, scene,
                       " ".join("%s %d" % kv for kv in sorted(kinds.items()))), flush=True)
    print()
    print("| build | cache | loading screen, median | first scene frame, median | spread | programs compiled between, median |")
    print("|---|---|---|---|---|---|")
    for label, _ in builds:
        for cold in (True, False):
            xs = results[(label, cold)]
            scenes = [x[1] for x in xs]
            print("| %s | %s | %.0f ms | %.0f ms | %.0f to %.0f ms | %g |" %
                  (label, "empty" if cold else "filled", statistics.median(x[0] for x in xs),
                   statistics.median(scenes), min(scenes), max(scenes),
                   statistics.median(sum(x[2].values()) for x in xs)))
    for cache in caches.values():
        shutil.rmtree(cache, ignore_errors=True)


if __name__ == "__main__":
    main()
