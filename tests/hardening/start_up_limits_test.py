#!/usr/bin/env python3
"""Start-up when the system runs out of what the program needs: every thread refused from the
N-th on (N over every thread start-up makes), and the address space limited (ulimit -v) over a
range. Each run ends within a bound, says what failed and ends with status 1, or starts and
ends by Esc; the only other ends allowed are the libraries' own aborts listed below."""

import os
import resource
import signal
import time

from program_session import BIN, Display, Program, check, run_script, wait_for

SHIM = os.environ["PALMCREST_THREAD_LIMIT_SHIM"]
CAPTION = os.path.basename(BIN)

# GLib aborts (SIGTRAP, status 128 + 5) when it cannot start a thread of its own: the toolkit's
# first threads (its main context's, the accessibility bus's, the font sorter's) are made by
# GLib before the program can do anything about it. The program only looks, before GLib starts,
# whether the system gives it a thread at all.
GLIB_ABORT = "GLib-ERROR"


def run(display, config, name, preload=(), env=None, limits=None, bound=40):
    """One start: boxes dismissed with Return until the program ends (within bound seconds); a
    main window, once it shows, closed with Esc. Returns (status, stderr, boxes, started)."""
    os.makedirs(config, exist_ok=True)
    program = Program(display, name, config, env=env, preload=preload, limits=limits)
    try:
        seen = set()
        started = False
        deadline = time.monotonic() + bound
        while program.process.poll() is None and time.monotonic() < deadline:
            boxes = program.windows(CAPTION)
            for box in boxes:
                seen.add(box)
                display.keys(box, "Return")
            if not boxes and not seen and program.frames() >= 5:
                main = program.windows("Palmcrest")
                if main:
                    started = True
                    display.keys(main[0], "Escape")
            time.sleep(0.2)
        check(program.process.poll() is not None, "%s: still running after %d s\n%s" % (name, bound, program.stderr()[-3000:]))
        return program.process.returncode, program.stderr(), len(seen), started
    finally:
        program.stop()


def told(said):
    return next((line for line in reversed(said.splitlines()) if "could not start" in line), "")


def outcome_ok(name, status, said, started, what_failed):
    """A run ended as allowed: started and ended by Esc; status 1 having said what failed; or
    one of the libraries' own aborts, which the program cannot prevent."""
    if started:
        check(status == 0, "%s: started, then status %d\n%s" % (name, status, said[-3000:]))
        return "started"
    if status == -signal.SIGTRAP and GLIB_ABORT in said and "creating thread" in said:
        return "GLib's abort"
    check(status == 1, "%s: status %d, not 1\n%s" % (name, status, said[-3000:]))
    check("could not start" in said and what_failed in said, "%s: not said that %s failed\n%s" % (
        name, what_failed, said[-3000:]))
    check("ALSOFT_DRIVERS=null" not in said, "%s: the sound device's advice\n%s" % (name, said[-3000:]))
    return "status 1"


def threads_refused(display, config):
    # How many threads a start makes until it draws frames.
    log = os.path.join(display.tmp, "threads.log")
    status, said, _, started = run(display, os.path.join(config, "count"), "threads-count", preload=[SHIM],
                                   env={"PALMCREST_THREAD_LOG": log})
    check(started and status == 0, "a start with every thread given: status %d\n%s" % (status, said[-3000:]))
    with open(log) as f:
        made = [line.split()[2] for line in f]
    print("a start makes %d threads" % len(made))
    seen = {}
    for n in range(len(made) + 1):
        name = "threads-from-%d" % n
        status, said, boxes, started = run(display, os.path.join(config, str(n)), name, preload=[SHIM],
                                           env={"PALMCREST_REFUSE_THREADS_FROM": str(n)})
        result = outcome_ok(name, status, said, started, "thread")
        seen.setdefault(result, []).append(n)
        print("threads refused from the %d-th (in a free start, from %s): %s, %d boxes %s" % (
            n, os.path.basename(made[n]) if n < len(made) else "none", result, boxes, told(said)))
    check("status 1" in seen, "no start failed for want of a thread: %s" % seen)
    check(0 in seen.get("status 1", []), "no thread at all: not said, %s" % seen)

    # The drawing's threads refused: the box shows, and the end of the session ends it.
    first = next(i for i, where in enumerate(made) if "dri" in os.path.basename(where))
    os.makedirs(os.path.join(config, "signal"))
    program = Program(display, "threads-signal", os.path.join(config, "signal"), preload=[SHIM],
                      env={"PALMCREST_REFUSE_THREADS_FROM": str(first)})
    try:
        wait_for(lambda: program.windows(CAPTION), 30, "the box")
        program.process.send_signal(signal.SIGTERM)
        program.check_status(program.wait_exit(5), 128 + signal.SIGTERM, "SIGTERM with the box open")
        print("the drawing's threads refused: the box ended by SIGTERM")
    finally:
        program.stop()


def memory_limited(display, config):
    seen = {}
    for kilobytes in (400000, 500000, 600000, 700000, 800000, 900000, 950000, 1000000, 1050000, 1100000, 1200000):
        name = "memory-%d" % kilobytes
        status, said, boxes, started = run(display, os.path.join(config, str(kilobytes)), name,
                                           limits={resource.RLIMIT_AS: (kilobytes * 1024, kilobytes * 1024)})
        result = outcome_ok(name, status, said, started, "memory")
        seen.setdefault(result, []).append(kilobytes)
        print("address space limited to %d KB: %s, %d boxes %s" % (kilobytes, result, boxes, told(said)))
    check("status 1" in seen, "no start failed for want of memory: %s" % seen)


def stack_limited(display, config):
    """A small stack limit (ulimit -s 64): raised where the hard limit lets, else said."""
    for soft, hard, expected in ((64 << 10, resource.RLIM_INFINITY, "started"), (64 << 10, 64 << 10, "status 1")):
        name = "stack-%d-%s" % (soft >> 10, "unlimited" if hard == resource.RLIM_INFINITY else hard >> 10)
        status, said, boxes, started = run(display, os.path.join(config, name), name,
                                           limits={resource.RLIMIT_STACK: (soft, hard)})
        result = outcome_ok(name, status, said, started, "stack")
        check(result == expected, "%s: %s, not %s\n%s" % (name, result, expected, said[-3000:]))
        print("%s: %s %s" % (name, result, told(said)))


def main():
    display = Display()
    try:
        for case in (threads_refused, memory_limited, stack_limited):
            config = os.path.join(display.tmp, case.__name__)
            os.makedirs(config)
            case(display, config)
    finally:
        display.close()
    return 0


if __name__ == "__main__":
    run_script(main)
