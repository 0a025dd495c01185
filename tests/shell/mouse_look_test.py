#!/usr/bin/env python3
"""The left button hides the cursor for mouse-look and releasing it shows it again; a key
pressed with Alt while the button is held shows it too."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xfixes import Cursor  # noqa: E402
from xsession import Program, XSession, check, run, wait_for  # noqa: E402


def test():
    session = XSession(wm=False)
    cursor = Cursor(session.display)
    program = Program(session, "mouse-look")
    try:
        window = program.main_window()
        program.wait_frames(3)
        g = session.geometry(window)
        session.x("xdotool", "mousemove", "--sync", str(g["x"] + 400), str(g["y"] + 300), check_rc=True)
        wait_for(cursor.visible, 5, "the arrow over the window")

        session.x("xdotool", "mousedown", "1", check_rc=True)
        wait_for(lambda: not cursor.visible(), 5, "the left button to hide the cursor")
        session.x("xdotool", "mouseup", "1", check_rc=True)
        wait_for(cursor.visible, 5, "the release to show the cursor")

        session.x("xdotool", "mousedown", "1", check_rc=True)
        wait_for(lambda: not cursor.visible(), 5, "the left button to hide the cursor again")
        session.x("xdotool", "keydown", "alt", check_rc=True)
        wait_for(cursor.visible, 5, "Alt to end mouse-look and show the cursor")
        session.x("xdotool", "keyup", "alt", check_rc=True)
        session.x("xdotool", "mouseup", "1", check_rc=True)
        program.wait_frames(3)
        check(cursor.visible(), "the cursor is hidden after the button was released")
        check(program.process.poll() is None, "the program stopped")
    finally:
        program.stop()
        session.close()


if __name__ == "__main__":
    run(test)
