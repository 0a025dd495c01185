#!/usr/bin/env python3
"""Without any font the loading text cannot be built: one box says so, and start-up goes on."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import Program, XSession, check, run  # noqa: E402


def test():
    session = XSession(wm=False)
    fonts = os.path.join(session.tmp, "no-fonts.conf")
    with open(fonts, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                '<cachedir>%s</cachedir>\n</fontconfig>\n' % os.path.join(session.tmp, "font-cache"))
    program = Program(session, "missing-font", env={"FONTCONFIG_FILE": fonts})
    try:
        program.wait_stderr("wglUseFontOutlines failed!")
        program.dismiss_box()
        window = program.main_window()
        program.wait_frames(10)
        check(program.stderr().count("wglUseFontOutlines failed!") == 1, "the failure was reported more than once")
        program.escape_ends(window, "the program did not run on to a normal end")
    finally:
        program.stop()
        session.close()


if __name__ == "__main__":
    run(test)
