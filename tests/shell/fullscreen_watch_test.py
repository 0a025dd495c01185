#!/usr/bin/env python3
"""The desktop's mode comes back however the program ends in full screen: killed, crashed,
aborted, quit. The watch leaves alone an output the user has changed meanwhile, ends with the
program after a normal end, and when it cannot start, full screen still works and one line on
standard error says so."""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from randr import Randr  # noqa: E402
from xsession import Program, XSession, check, run, wait_for  # noqa: E402

DESKTOP = (1280, 1024)
REFUSAL = os.environ.get("PALMCREST_SPAWN_REFUSAL", "")


def full_screen(session, randr, name, env=None):
    program = Program(session, name, config=session.tmp + "/config", env=env)
    window = program.main_window()
    program.wait_frames(2)
    session.key(window, "alt+Return")
    wait_for(lambda: randr.current_mode() == (800, 600), 5, "the 800 x 600 mode")
    return program, window


def watches_of(pid):
    """The program's display-mode watch processes."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read()
        except (OSError, ValueError, IndexError):
            continue
        if parent == pid and b"--display-mode-watch" in command:
            found.append(int(entry))
    return found


def test():
    session = XSession(wm=False)
    randr = Randr(session.display)
    randr.add_mode(800, 600)
    randr.add_mode(1024, 768)
    try:
        for number in (signal.SIGKILL, signal.SIGSEGV, signal.SIGABRT, signal.SIGQUIT):
            program, _ = full_screen(session, randr, "watch-%d" % number)
            program.process.send_signal(number)
            program.process.wait(10)
            ended = time.monotonic()
            wait_for(lambda: randr.current_mode() == DESKTOP, 1, "the desktop mode after signal %d" % number)
            print("signal %d: the desktop mode was back after %.0f ms" % (number, (time.monotonic() - ended) * 1000))
            program.stop()

        # The user chose another mode meanwhile: it stays.
        program, _ = full_screen(session, randr, "watch-user-mode")
        randr.set_mode(1024, 768)
        program.process.send_signal(signal.SIGKILL)
        program.process.wait(10)
        time.sleep(0.5)
        check(randr.current_mode() == (1024, 768), "the watch undid the user's mode: %s" % (randr.current_mode(),))
        program.stop()
        randr.set_mode(*DESKTOP)
        print("the user's own mode was left alone")

        # A normal end: the program restores the mode and its watch ends with it.
        program, window = full_screen(session, randr, "watch-normal-end")
        watches = watches_of(program.process.pid)
        check(len(watches) == 1, "expected one display-mode watch, found %s" % watches)
        program.escape_ends(window)
        check(randr.current_mode() == DESKTOP, "Esc left the 800 x 600 mode behind")
        wait_for(lambda: not os.path.exists("/proc/%d" % watches[0]), 1, "the watch to end with the program")
        program.stop()
        print("after a normal end no watch is left")

        # The watch cannot start: full screen works all the same, and says so once.
        if REFUSAL:
            preload = " ".join(filter(None, (os.environ.get("PALMCREST_FRAME_PROBE", ""), REFUSAL)))
            program, window = full_screen(session, randr, "watch-refused", env={"LD_PRELOAD": preload})
            session.key(window, "alt+Return")
            wait_for(lambda: randr.current_mode() == DESKTOP, 5, "Alt+Enter to restore the desktop mode")
            enter_again = len(program.stderr())
            session.key(window, "alt+Return")
            wait_for(lambda: randr.current_mode() == (800, 600), 5, "full screen again")
            lines = [line for line in program.stderr().splitlines() if "watch" in line]
            check(len(lines) == 1, "expected one line about the watch, got %r" % program.stderr())
            check(len(program.stderr()) == enter_again, "the second switch said more: %r" % program.stderr())
            program.escape_ends(window)
            check(randr.current_mode() == DESKTOP, "Esc left the 800 x 600 mode behind")
            program.stop()
            print("without its watch full screen worked and said so: %s" % lines[0])
    finally:
        session.close()


if __name__ == "__main__":
    run(test)
