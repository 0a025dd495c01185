#!/usr/bin/env python3
"""Peak resident memory of the real program, builds and settings side by side in one run.

Usage: peak_rss.py [--rounds N] [--seconds S] [--menu] LABEL=PROGRAM[,VAR=VALUE...] ...

Each round runs every variant once, the order turning with the round, on the X display in
DISPLAY with OpenAL Soft's null output (it mixes as a sound card would, so the music and the
sounds really play). Each run has a fresh home, configuration and cache (an empty shader cache
unless XDG_CACHE_HOME is among its VAR=VALUE), and ends after S seconds. For each variant: the
median over the rounds of the peak resident memory (the kernel's high-water mark, read just
before the end) and, from the last round, where the resident pages lie at that moment: the
compiler library's code, other mapped files (libraries, fonts, caches), the heap and the other
anonymous memory, and the proportional set (each page shared with other processes counted
by its share: the libraries' code is mostly such pages). With --menu, the first menu of the bar
is opened with the mouse 3 s after the start and closed a second later (GTK loads what draws
its check marks then)."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def parse(argv):
    rounds, seconds, variants = 3, 10.0, []
    global MENU
    i = 0
    while i < len(argv):
        if argv[i] == "--menu":
            MENU, i = True, i + 1
        elif argv[i] == "--rounds":
            rounds, i = int(argv[i + 1]), i + 2
        elif argv[i] == "--seconds":
            seconds, i = float(argv[i + 1]), i + 2
        else:
            label, _, rest = argv[i].partition("=")
            program, *settings = rest.split(",")
            variants.append((label, program, dict(s.split("=", 1) for s in settings)))
            i += 1
    if not variants:
        sys.exit(__doc__)
    return rounds, seconds, variants


MENU = False


def open_first_menu(pid, env):
    """Opens the first menu of the program's bar with the mouse and closes it again."""
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)], env=env,
                           capture_output=True, text=True, timeout=10).stdout.split()
    if not found:
        print("no window of the program to open a menu in", file=sys.stderr)
        return
    window = found[0]
    for x, pause in (("20", 1.0), ("780", 0.3)):  # the first title, then the bar beyond the titles
        subprocess.run(["xdotool", "mousemove", "--window", window, x, "10", "click", "1"], env=env, timeout=10)
        time.sleep(pause)


def where(pid):
    """Resident KiB by kind of mapping."""
    kinds = {"compiler code": 0, "other files": 0, "heap": 0, "anonymous": 0}
    name = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                parts = line.split()
                name = parts[5] if len(parts) > 5 else ""
            elif line.startswith("Rss:"):
                kb = int(line.split()[1])
                if "libLLVM" in name:
                    kinds["compiler code"] += kb
                elif name == "[heap]":
                    kinds["heap"] += kb
                elif name.startswith("/"):
                    kinds["other files"] += kb
                else:
                    kinds["anonymous"] += kb
    with open("/proc/%d/smaps_rollup" % pid) as f:
        # The proportional share: a page shared with other processes counts by its share.
        kinds["proportional"] = int(re.search(r"^Pss:\s+(\d+)", f.read(), re.M).group(1))
    return kinds


def run(program, settings, seconds):
    home = tempfile.mkdtemp(prefix="palmcrest-rss-")
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_CONFIG_HOME": home + "/config",
           "XDG_CACHE_HOME": home + "/cache", "XDG_RUNTIME_DIR": home,
           "DISPLAY": os.environ["DISPLAY"], "ALSOFT_DRIVERS": "null"}
    for name in ("LP_NUM_THREADS",):
        if name in os.environ:
            env[name] = os.environ[name]
    env.update(settings)
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if MENU:
            time.sleep(3)
            open_first_menu(process.pid, env)
            time.sleep(max(0.0, seconds - 4.3))
        else:
            time.sleep(seconds)
        with open("/proc/%d/status" % process.pid) as f:
            peak = int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))
        kinds = where(process.pid)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(home, ignore_errors=True)
    return peak, kinds


def main():
    rounds, seconds, variants = parse(sys.argv[1:])
    peaks = {label: [] for label, _, _ in variants}
    kinds = {}
    for r in range(rounds):
        order = variants if r % 2 == 0 else list(reversed(variants))
        for label, program, settings in order:
            peak, kinds[label] = run(program, settings, seconds)
            peaks[label].append(peak)
            print("round %d  %-16s %7.1f MiB" % (r + 1, label, peak / 1024), flush=True)
    print("\n%-16s %10s   %s" % ("variant", "peak, MiB", "resident at the end, MiB: " + ", ".join(next(iter(kinds.values())))))
    for label, _, _ in variants:
        values = sorted(peaks[label])
        median = values[len(values) // 2] if len(values) % 2 else (values[len(values) // 2 - 1] + values[len(values) // 2]) / 2
        print("%-16s %10.1f   %s" % (label, median / 1024, "  ".join("%6.1f" % (v / 1024) for v in kinds[label].values())))


if __name__ == "__main__":
    main()
