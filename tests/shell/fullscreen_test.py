#!/usr/bin/env python3
"""Screen modes with a window manager and a display that offers 800 x 600: a refused switch
that changes nothing, Maximized and Normal with marks that follow the window (also when the
window manager changes it), full screen as the window manager's own entered and left with
Alt+Enter, a second copy's box during full screen, full screen left when another program is
activated, the desktop mode restored by Esc and by the end of the session, the close box, and
full screen on a scaled desktop."""

import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from randr import Randr  # noqa: E402
from xsession import Program, XSession, capture, check, run, wait_for  # noqa: E402

DESKTOP = (1280, 1024)


def wm_state(session, window):
    return session.x("xprop", "-id", str(window), "_NET_WM_STATE")


def framed(session, window):
    """The window manager draws its frame (with the title bar) around the window."""
    extents = re.findall(r"\d+", session.x("xprop", "-id", str(window), "_NET_FRAME_EXTENTS"))
    return len(extents) == 4 and int(extents[2]) > 0


def place(session, window):
    g = session.geometry(window)
    return (g["x"], g["y"], g["width"], g["height"])


def enter_full_screen(session, randr, program, window, mode=(800, 600), area=(0, 0, 800, 600)):
    reported = len(program.stderr())
    session.key(window, "alt+Return")
    wait_for(lambda: randr.current_mode() == mode, 5, "the %d x %d mode" % mode)
    wait_for(lambda: place(session, window) == area, 5, "the window to cover the output %s" % (area,))
    wait_for(lambda: "_NET_WM_STATE_FULLSCREEN" in wm_state(session, window), 5,
             "the window manager's full screen: " + wm_state(session, window))
    check("Error" not in program.stderr()[reported:], "full screen reported an error: " + program.stderr())


def leave_full_screen(session, randr, window, windowed):
    session.key(window, "alt+Return")
    wait_for(lambda: randr.current_mode() == DESKTOP, 5, "Alt+Enter to restore the desktop mode")
    wait_for(lambda: place(session, window) == windowed and framed(session, window), 5,
             "the framed window at %s (it is at %s)" % (windowed, place(session, window)))
    check("_NET_WM_STATE_FULLSCREEN" not in wm_state(session, window), "still the window manager's full screen")


def open_popup(session):
    """The open menu: a viewable override-redirect window of the program."""
    out = session.x("xwininfo", "-root", "-children")
    for line in out.splitlines():
        if line.strip().startswith("0x") and "Palmcrest" in line:
            info = session.x("xwininfo", "-id", line.split()[0])
            if "IsViewable" in info and "Override Redirect State: yes" in info:
                return int(line.split()[0], 16)
    return 0


def screen_marks(session, window):
    """The marks of Screen mode > Maximized, Normal, Full Screen, read off the open menu: each
    item's box holds a tick when marked."""
    session.key(window, "alt+s")
    popup = wait_for(lambda: open_popup(session), 5, "the Screen mode menu")
    time.sleep(0.2)
    width, height, pixel = capture(session, popup, session.tmp + "/menu.ppm")
    session.key(window, "Escape")
    marks = []
    for row in range(3):  # four rows of equal height; the last (Hide Menu) never shows a mark
        top = row * height // 4
        cells = [pixel(x, y) for x in range(9, 19) for y in range(top + 7, top + 18)]
        middle = sorted(cells)[len(cells) // 2]
        marks.append(sum(1 for c in cells if sum(abs(a - b) for a, b in zip(c, middle)) > 150) > 10)
    return tuple(marks)


def expect_marks(session, window, marks, what):
    wait_for(lambda: screen_marks(session, window) == marks, 5,
             "the marks %s %s (they are %s)" % (marks, what, screen_marks(session, window)))


def wm_maximize(session, window, on):
    session.x("wmctrl", "-i", "-r", str(window), "-b", "%s,maximized_vert,maximized_horz" % ("add" if on else "remove"),
              check_rc=True)


def refused_switch(session, program, window):
    """No 800 x 600 mode yet: the box, and the window stays framed where it was, unmarked; the
    next Alt+Enter tries again."""
    windowed = place(session, window)
    for attempt in range(2):
        session.key(window, "alt+Return")
        program.dismiss_box()
        time.sleep(0.3)
        check(place(session, window) == windowed and framed(session, window),
              "attempt %d: a refused switch moved or unframed the window: %s, was %s" % (
                  attempt + 1, place(session, window), windowed))
    expect_marks(session, window, (False, True, False), "after refused switches")
    print("a refused switch changed nothing, twice")


def marks_follow(session, randr, program, window):
    normal = session.geometry(window)
    session.key(window, "alt+s", "m")  # Screen mode > Maximized
    wait_for(lambda: session.geometry(window)["width"] > 1000, 5, "the window to be maximized")
    session.key(window, "alt+s", "n")  # Screen mode > Normal
    wait_for(lambda: session.geometry(window)["width"] == 800, 5, "the window to be normal again")
    print("Maximized and Normal: %s -> maximized -> %s" % (normal, session.geometry(window)))

    wm_maximize(session, window, True)  # the title bar's button
    wait_for(lambda: session.geometry(window)["width"] > 1000, 5, "the window manager to maximize the window")
    expect_marks(session, window, (True, False, False), "after the window manager maximized")
    wm_maximize(session, window, False)
    wait_for(lambda: session.geometry(window)["width"] == 800, 5, "the window manager to restore the window")
    expect_marks(session, window, (False, True, False), "after the window manager restored")

    # Maximized from full screen: back to the desktop's mode, maximized.
    enter_full_screen(session, randr, program, window)
    session.key(window, "alt+s", "m")
    wait_for(lambda: randr.current_mode() == DESKTOP and session.geometry(window)["width"] > 1000, 5,
             "Maximized to leave full screen and maximize")
    expect_marks(session, window, (True, False, False), "after Maximized in full screen")
    session.key(window, "alt+s", "n")
    wait_for(lambda: session.geometry(window)["width"] == 800, 5, "the window to be normal again")

    # The window manager ends its full screen: the mode and the mark follow.
    enter_full_screen(session, randr, program, window)
    session.x("wmctrl", "-i", "-r", str(window), "-b", "remove,fullscreen", check_rc=True)
    wait_for(lambda: randr.current_mode() == DESKTOP, 5, "the desktop mode once the window manager ended full screen")
    expect_marks(session, window, (False, True, False), "after the window manager ended full screen")
    print("the marks follow the window")


def second_copy(session, randr, program, window):
    """A second start during full screen: its box lies centred on the switched output, and the
    first copy stays in full screen."""
    second = Program(session, "fullscreen-second", config=program.config)
    try:
        box = second.message_box()
        time.sleep(0.5)
        g = session.geometry(box)
        centre = (g["x"] + g["width"] // 2, g["y"] + g["height"] // 2)
        # The window manager centres the box with its frame (a title bar above, a thin edge below).
        check(abs(centre[0] - 400) <= 2 and abs(centre[1] - 300) <= 16,
              "the box is not centred on the 800 x 600 output: %s" % g)
        check(randr.current_mode() == (800, 600) and "_NET_WM_STATE_FULLSCREEN" in wm_state(session, window),
              "the second copy's box took the first copy out of full screen")
        second.dismiss_box()
        check(second.wait_exit() == 0, "the second copy should exit with status 0")
        time.sleep(0.3)
        check(randr.current_mode() == (800, 600) and place(session, window) == (0, 0, 800, 600),
              "the first copy left full screen after the box")
    finally:
        second.stop()
    print("a second copy's box left the first copy in full screen")


def scaled_desktop(session, randr, config):
    """GDK_SCALE=2: the output keeps its mode and the window covers it."""
    scaled = Program(session, "fullscreen-scaled", config=config, env={"GDK_SCALE": "2"})
    try:
        window = scaled.main_window()
        scaled.wait_frames(3)
        enter_full_screen(session, randr, scaled, window, mode=DESKTOP, area=(0, 0) + DESKTOP)
        scaled.wait_frames(3)
        scaled.escape_ends(window)
    finally:
        scaled.stop()
    print("on a scaled desktop the window covered the output in its own mode")


def test():
    session = XSession(wm=True)
    randr = Randr(session.display)
    check(randr.current_mode() == DESKTOP, "unexpected desktop mode %s" % (randr.current_mode(),))
    program = Program(session, "fullscreen")
    try:
        window = program.main_window()
        program.wait_frames(3)
        refused_switch(session, program, window)
        randr.add_mode(800, 600)
        marks_follow(session, randr, program, window)

        windowed = place(session, window)
        enter_full_screen(session, randr, program, window)
        second_copy(session, randr, program, window)
        leave_full_screen(session, randr, window, windowed)
        print("Alt+Enter twice: full screen and back")

        # Activating another program leaves full screen; coming back does not re-enter it.
        enter_full_screen(session, randr, program, window)
        logo = session.other_program("200x200+900+700")
        session.x("xdotool", "windowactivate", logo)
        wait_for(lambda: randr.current_mode() == DESKTOP, 5, "deactivation to restore the desktop mode")
        session.x("xdotool", "windowactivate", str(window))
        time.sleep(0.5)
        check(randr.current_mode() == DESKTOP, "reactivation entered full screen again")
        print("deactivation left full screen")

        # Esc in full screen: the program ends and the desktop mode is back.
        enter_full_screen(session, randr, program, window)
        program.escape_ends(window)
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

        scaled_desktop(session, randr, program.config)
    finally:
        program.stop()
        session.close()


if __name__ == "__main__":
    run(test)
