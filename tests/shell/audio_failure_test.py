#!/usr/bin/env python3
"""An audio device that cannot be opened at start-up: the library's message, then the fixed
hint, each in a box of its own and in that order; then the program ends with status 1."""

import os

from xsession import Program, XSession, check, run, wait_for

HINT = ("Can't initialize DirectMusic objects.\n"
        "Ensure you have an audio card device and DirectX 8.1 or above installed in your system.")


def test():
    session = XSession(wm=False)
    conf = os.path.join(session.tmp, "alsoft.conf")
    open(conf, "w").close()  # the wave backend with no file to write: no device opens
    program = Program(session, "audio-failure", env={"ALSOFT_DRIVERS": "wave", "ALSOFT_CONF": conf})
    try:
        program.wait_stderr("Error code: ")
        check(HINT not in program.stderr(), "the hint came before the library's message was dismissed")
        program.dismiss_box()
        program.wait_stderr(HINT)
        check(program.stderr().index("Error code: ") < program.stderr().index(HINT), "the boxes came in the wrong order")
        program.dismiss_box()
        rc = program.wait_exit()
        check(rc == 1, "a failed start-up should end with status 1, got %d" % rc)
        check(program.stderr().count(HINT) == 1, "the hint was shown more than once")
    finally:
        program.stop()
        session.close()


if __name__ == "__main__":
    run(test)
