#!/usr/bin/env python3
"""A held arrow key turns the view only while the window has the keyboard: when another
program takes the focus, the key counts as released."""

import hashlib
import subprocess
import time

from xsession import Program, XSession, check, run, wait_for


def picture(session, window):
    shot = subprocess.run(["import", "-window", str(window), "rgb:-"], env=session.env, capture_output=True,
                          timeout=30)
    check(shot.returncode == 0 and shot.stdout, "no picture of the window")
    return hashlib.sha1(shot.stdout).hexdigest()


def test():
    session = XSession(wm=False)
    program = Program(session, "held-keys")
    other = None
    try:
        window = program.main_window()
        program.wait_frames(3)
        # Hide what moves by itself (sea, raft with its flag, seagulls): the picture then changes
        # only when the camera moves.
        for letter in ("o", "r", "a"):
            session.key(window, "alt+r", letter)
        program.wait_frames(5)
        still = picture(session, window)
        program.wait_frames(5)
        check(picture(session, window) == still, "the picture changes with no key held")

        session.x("xdotool", "keydown", "Right", check_rc=True)
        program.wait_frames(10)
        check(picture(session, window) != still, "a held Right arrow did not turn the view")

        other = subprocess.Popen(["xlogo", "-geometry", "100x100+0+0"], env=session.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        logo = wait_for(lambda: session.x("xdotool", "search", "--onlyvisible", "--class", "XLogo").split(), 10,
                        "another program's window")[0]
        session.x("xdotool", "windowfocus", "--sync", logo, check_rc=True)
        program.wait_frames(5)
        stopped = picture(session, window)
        program.wait_frames(10)
        check(picture(session, window) == stopped, "the view kept turning after the window lost the keyboard")
        session.x("xdotool", "keyup", "Right", check_rc=True)
    finally:
        if other is not None:
            other.terminate()
        program.stop()
        session.close()


if __name__ == "__main__":
    run(test)
