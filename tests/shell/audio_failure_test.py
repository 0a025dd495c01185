#!/usr/bin/env python3
"""An audio device that cannot be opened at start-up: the library's message, then the fixed
hint, each in a box of its own and in that order; then the program ends with status 1. The sound
libraries' probing lines stay off standard error unless their log was asked for.
No soundfont for the music: the program starts with no box, says once on standard error where
it looked, and only the music is silent."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import BIN, Program, XSession, check, run, wait_for  # noqa: E402

HINT = ("Can't initialize DirectMusic objects.\n"
        "Ensure you have a sound device and a running sound server (PipeWire or PulseAudio); "
        "to run the viewer silent, start it with ALSOFT_DRIVERS=null.")


def no_device(session):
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


def probing_lines(session):
    """ALSA finds no card 99: without a log level its lines and OpenAL Soft's are not shown; with
    ALSOFT_LOGLEVEL set (the user asked for the log) they are."""
    for name, extra, shown in (("quiet", {}, False), ("asked", {"ALSOFT_LOGLEVEL": "1"}, True)):
        program = Program(session, "audio-probing-" + name,
                          env=dict({"ALSOFT_DRIVERS": "alsa", "ALSA_CARD": "99"}, **extra))
        try:
            program.dismiss_box()
            program.wait_stderr(HINT)
            program.dismiss_box()
            check(program.wait_exit() == 1, "a failed start-up should end with status 1")
            lines = [line for line in program.stderr().splitlines()
                     if line.startswith("ALSA lib") or line.startswith("AL lib")]
            print("%s: %d probing lines" % (name, len(lines)))
            check(bool(lines) == shown, "%s: probing lines %s: %r" % (name, "expected" if shown else "shown", lines))
        finally:
            program.stop()


def no_soundfont(session):
    folder = os.path.join(session.tmp, "no-soundfonts")
    os.makedirs(folder, exist_ok=True)
    soundfont = os.path.join(folder, "default-GM.sf2")
    program = Program(session, "no-soundfont", env={"PALMCREST_SOUNDFONT": soundfont})
    try:
        window = program.main_window()
        program.wait_stderr("the music is silent")
        program.wait_frames(5)
        check(not program.windows(os.path.basename(BIN)), "a box came up although only the soundfont is missing")
        said = [line for line in program.stderr().splitlines() if "soundfont" in line]
        check(len(said) == 1, "one line about the soundfont expected, got: %r" % said)
        check(soundfont in said[0] and "fluid-soundfont-gm" in said[0],
              "the line should name the path tried and the Debian package: %r" % said[0])
        session.key(window, "alt+m", "m")  # Music on: silent, and nothing else happens
        program.wait_frames(5)
        check(not program.windows(os.path.basename(BIN)), "Music on without a soundfont brought up a box")
        check(program.stderr().count("the music is silent") == 1, "the soundfont line came again")
        program.escape_ends(window)
    finally:
        program.stop()


def test():
    session = XSession(wm=False)
    try:
        no_device(session)
        probing_lines(session)
        no_soundfont(session)
    finally:
        session.close()


if __name__ == "__main__":
    run(test)
