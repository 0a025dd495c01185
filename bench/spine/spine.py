#!/usr/bin/env python3
"""Spine figures of the real program, read from the process itself through the frame probe:
time from process start to the first presented frame, the paced frame interval (median and 99th
percentile) and the processor time per second of running. Measured twice: with the whole island,
and with every Render element hidden (the camera alone: clear, view, swap).

Usage: spine.py [seconds per phase]   (PALMCREST_BIN, PALMCREST_FRAME_PROBE as for the tests)
       spine.py --compare BEFORE AFTER [rounds] [seconds]
           two builds of the program side by side in one run: rounds of one run of each, the
           order alternating, each measured with the whole island; the medians over the rounds.
           The rasterizer starts a thread per core it may use: pin the run with taskset, and set
           LP_NUM_THREADS for a bound of one's own.
       --size WxH (anywhere): the main window is made that size once it is up (on a display
           large enough for it), as a user's resize or maximize would.
       --screen WxHxD (anywhere): the display's one monitor (2608x1640x24 unless given; the
           program bounds the rasterizer's threads by the largest monitor)."""

import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from xsession import ARTIFACTS, Program, XSession, frame_intervals_ms, median, wait_for  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
RENDER_MNEMONICS = ["s", "t", "o", "p", "r", "c", "a"]  # Sky .. Seagulls under "&Render"


def cpu_seconds(pid):
    """Processor seconds of the process: all threads, the main thread, and Mesa's software
    rasterizer threads (llvmpipe, which stands in for a graphics card on this machine)."""
    total = main = raster = 0.0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                data = f.read()
        except FileNotFoundError:
            continue  # a thread that just ended
        name = data[data.index("(") + 1:data.rindex(")")]
        fields = data.rsplit(")", 1)[1].split()
        seconds = (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime
        total += seconds
        if int(tid) == pid:
            main += seconds
        elif name.startswith("llvmpipe"):
            raster += seconds
    return total, main, raster


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def measure(program, seconds):
    first = len(program.swaps())
    cpu0, wall0 = cpu_seconds(program.process.pid), time.monotonic()
    time.sleep(seconds)
    cpu1, wall1 = cpu_seconds(program.process.pid), time.monotonic()
    intervals = frame_intervals_ms(program.swaps()[first:])
    share = [round(100 * (b - a) / (wall1 - wall0), 1) for a, b in zip(cpu0, cpu1)]
    return {"frames": len(intervals) + 1, "median_ms": round(median(intervals), 2),
            "p99_ms": round(percentile(intervals, 99), 2), "max_ms": round(max(intervals), 2),
            "cpu_percent": share[0], "cpu_main_thread_percent": share[1], "cpu_software_gl_percent": share[2]}


SCREEN = "2608x1640x24"  # room for a 2560 x 1440 window with its frame


def resize(session, window, size):
    if size:
        width, height = size.split("x")
        session.x("xdotool", "windowsize", str(window), width, height, check_rc=True)


def island_share(binary, seconds, size=None):
    import xsession
    xsession.BIN = binary
    session = XSession(wm=False, screen=SCREEN)
    program = Program(session, "bench-spine")
    try:
        resize(session, program.main_window(30), size)
        wait_for(lambda: len(program.swaps()) >= 2, 30, "the first scene frame")
        time.sleep(1.5 if size else 1)  # let start-up (and the new size) settle
        return measure(program, seconds)
    finally:
        program.stop()
        session.close()


def compare(before, after, rounds, seconds, size=None):
    import statistics
    results = {"before": [], "after": []}
    for r in range(rounds):
        for which in (("before", "after") if r % 2 == 0 else ("after", "before")):
            results[which].append(island_share(before if which == "before" else after, seconds, size))
    print("LP_NUM_THREADS=%s, %d rounds of %g s, whole island, paced, window %s; medians over the rounds" % (
        os.environ.get("LP_NUM_THREADS", "(unset)"), rounds, seconds, size or "800x600"))
    print("| figure | before | after | change |")
    print("|---|---|---|---|")
    for key, title in (("cpu_percent", "processor, % of one core"), ("cpu_main_thread_percent", "main thread, %"),
                       ("cpu_software_gl_percent", "rasterizer threads, %"), ("median_ms", "frame interval, median (ms)"),
                       ("p99_ms", "frame interval, 99th percentile (ms)")):
        b = statistics.median(x[key] for x in results["before"])
        a = statistics.median(x[key] for x in results["after"])
        print("| %s | %.2f | %.2f | %+.1f %% |" % (title, b, a, 100 * (a - b) / b if b else 0))


def main():
    args = sys.argv[1:]
    size = None
    if "--size" in args:
        at = args.index("--size")
        size = args[at + 1]
        if not all(part.isdigit() for part in size.split("x")) or size.count("x") != 1:
            raise SystemExit("spine.py: --size wants WIDTHxHEIGHT, not %r" % size)
        del args[at:at + 2]
    if "--screen" in args:
        global SCREEN
        at = args.index("--screen")
        SCREEN = args[at + 1]
        del args[at:at + 2]
    if len(args) > 2 and args[0] == "--compare":
        compare(args[1], args[2], int(args[3]) if len(args) > 3 else 4, float(args[4]) if len(args) > 4 else 10,
                size)
        return
    seconds = float(args[0]) if args else 10
    session = XSession(wm=False, screen=SCREEN)
    spawn = time.monotonic_ns()
    program = Program(session, "bench-spine")
    try:
        window = program.main_window(30)
        resize(session, window, size)
        wait_for(lambda: len(program.swaps()) >= 2, 30, "the first scene frame")
        swaps = program.swaps()
        result = {
            "start_to_first_frame_ms": round((swaps[0] - spawn) / 1e6, 1),
            "start_to_first_scene_frame_ms": round((swaps[1] - spawn) / 1e6, 1),
        }
        time.sleep(1)  # let start-up settle
        result["island"] = measure(program, seconds)
        for letter in RENDER_MNEMONICS:
            session.key(window, "alt+r", letter)
            time.sleep(0.3)
        time.sleep(1)
        result["camera_only"] = measure(program, seconds)
        session.key(window, "Escape")
        result["exit_status"] = program.wait_exit(15)
    finally:
        program.stop()
        session.close()

    print("start to first presented frame (loading screen): %7.1f ms" % result["start_to_first_frame_ms"])
    print("start to first scene frame:                      %7.1f ms" % result["start_to_first_scene_frame_ms"])
    for name in ("island", "camera_only"):
        r = result[name]
        print("%-12s %4d frames  median %6.2f ms  p99 %6.2f ms  max %6.2f ms  CPU %5.1f %% of one core "
              "(main thread %.1f %%, software GL threads %.1f %%)" % (
                  name, r["frames"], r["median_ms"], r["p99_ms"], r["max_ms"], r["cpu_percent"],
                  r["cpu_main_thread_percent"], r["cpu_software_gl_percent"]))
    os.makedirs(os.path.join(ARTIFACTS, "bench"), exist_ok=True)
    with open(os.path.join(ARTIFACTS, "bench", "spine.json"), "w") as f:
        json.dump(result, f, indent=2)


if __name__ == "__main__":
    main()
