#!/usr/bin/env python3
"""Screen modes with a window manager and a display that offers 800 x 600: Maximized and
Normal, full screen entered and left with Alt+Enter, left when another program is activated,
the desktop mode restored by Esc and by the end of the session, and the close box."""

import signal
import subprocess
import time

from randr import Randr
from xsession import Program, XSession, check, run, wait_for

DESKTOP = (1280, 1024)


def enter_full_screen(session, randr, program, window):
    session.key(window, "alt+Return")
    wait_for(lambda: randr.current_mode() == (800, 600), 5, "the 800 x 600 mode")
    wait_for(lambda: (lambda g: (g["x"], g["y"], g["width"], g["height"]) == (0, 0, 800, 600))(
        session.geometry(window)), 5, "the window to fill the 800 x 600 screen")
    check("Error" not in program.stderr(), "full screen reported an error: " + program.stderr())


def test():
    session = XSession(wm=True)
    randr = Randr(session.display)
    randr.add_mode(800, 600)
    check(randr.current_mode() == DESKTOP, "unexpected desktop mode %s" % (randr.current_mode(),))
    program = Program(session, "fullscreen")
    other = None
    try:
        window = program.main_window()
        program.wait_frames(3)
        normal = session.geometry(window)

        session.key(window, "alt+s", "m")  # Screen mode > Maximized
        wait_for(lambda: session.geometry(window)["width"] > 1000, 5, "the window to be maximized")
        session.key(window, "alt+s", "n")  # Screen mode > Normal
        wait_for(lambda: session.geometry(window)["width"] == 800, 5, "the window to be normal again")
        print("Maximized and Normal: %s -> maximized -> %s" % (normal, session.geometry(window)))

        enter_full_screen(session, randr, program, window)
        session.key(window, "alt+Return")
        wait_for(lambda: randr.current_mode() == DESKTOP, 5, "Alt+Enter to restore the desktop mode")
        wait_for(lambda: session.geometry(window)["width"] == 800 and session.geometry(window)["x"] > 0, 5,
                 "the windowed placement")
        print("Alt+Enter twice: full screen and back")

        # Activating another program leaves full screen; coming back does not re-enter it.
        enter_full_screen(session, randr, program, window)
        other = subprocess.Popen(["xlogo", "-geometry", "200x200+900+700"], env=session.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        logo = wait_for(lambda: session.x("xdotool", "search", "--onlyvisible", "--class", "XLogo").split(), 10,
                        "another program's window")[0]
        session.x("xdotool", "windowactivate", logo)
        wait_for(lambda: randr.current_mode() == DESKTOP, 5, "deactivation to restore the desktop mode")
        session.x("xdotool", "windowactivate", str(window))
        time.sleep(0.5)
        check(randr.current_mode() == DESKTOP, "reactivation entered full screen again")
        print("deactivation left full screen")

        # Esc in full screen: the program ends and the desktop mode is back.
        enter_full_screen(session, randr, program, window)
        session.key(window, "Escape")
        check(program.wait_exit() == 0, "Esc should end the program with status 0")
        check(randr.current_mode() == DESKTOP, "Esc left the 800 x 600 mode behind")
        print("Esc in full screen restored the desktop mode")

        # The end of the session (SIGTERM) closes the window the same way.
        ended = Program(session, "fullscreen-session-end", config=program.config)
        window = ended.main_window()
        enter_full_screen(session, randr, ended, window)
        ended.process.send_signal(signal.SIGTERM)
        check(ended.wait_exit() == 0, "the end of the session should close the program with status 0")
        check(randr.current_mode() == DESKTOP, "the end of the session left the 800 x 600 mode behind")
        ended.stop()
        print("session end in full screen restored the desktop mode")

        # The window manager's close request (Alt+F4 in openbox) closes the program.
        closed = Program(session, "close-box", config=program.config)
        window = closed.main_window()
        closed.wait_frames(3)
        session.key(window, "alt+F4")
        check(closed.wait_exit() == 0, "the close box should end the program with status 0")
        closed.stop()
        print("the close request ended the program")
    finally:
        if other is not None:
            other.terminate()
        program.stop()
        session.close()


if __name__ == "__main__":
    run(test)
