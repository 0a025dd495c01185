#!/usr/bin/env python3
"""Menu commands on the real window, chosen with the keyboard: Wireframe and Solid, a Render
toggle given twice, Sound and Music on and off, and the About box, during which the picture
stands still."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from held_keys_test import picture  # noqa: E402
from xsession import Program, XSession, check, run, wait_for  # noqa: E402


def test():
    session = XSession(wm=False)
    program = Program(session, "commands")
    try:
        window = program.main_window()
        program.wait_frames(3)
        for letter in ("o", "r", "a"):  # hide what moves by itself
            session.key(window, "alt+r", letter)
        program.wait_frames(5)
        solid = picture(session, window)

        session.key(window, "alt+e", "w")  # Rendering model > Wireframe
        program.wait_frames(5)
        check(picture(session, window) != solid, "Wireframe did not change the picture")
        session.key(window, "alt+e", "s")  # Rendering model > Solid
        program.wait_frames(5)
        check(picture(session, window) == solid, "Solid did not bring the filled picture back")

        session.key(window, "alt+r", "s")  # Render > Sky, off
        program.wait_frames(5)
        check(picture(session, window) != solid, "hiding the sky did not change the picture")
        session.key(window, "alt+r", "s")  # and on again
        program.wait_frames(5)
        check(picture(session, window) == solid, "showing the sky again did not restore the picture")

        for keys in (("alt+o", "o"), ("alt+o", "s"), ("alt+m", "m"), ("alt+m", "u")):  # Sound off/on, Music on/off
            session.key(window, *keys)
            program.wait_frames(3)
        check(program.process.poll() is None, "a Sound or Music command stopped the program")

        session.key(window, "alt+a", "a")  # About > About
        wait_for(lambda: program.windows("About"), 10, "the About box")
        time.sleep(0.5)
        before = len(program.swaps())
        time.sleep(0.5)
        paused = len(program.swaps()) - before
        session.key(program.windows("About")[0], "Escape")
        wait_for(lambda: not program.windows("About"), 10, "the About box to close")
        program.wait_frames(5)
        print("frames while the About box was open: %d" % paused)
        check(paused <= 1, "the scene kept rendering while the About box was open (%d frames)" % paused)
        check(program.process.poll() is None, "closing the About box stopped the program")

        program.escape_ends(window)
    finally:
        program.stop()
        session.close()


if __name__ == "__main__":
    run(test)
