#!/usr/bin/env python3
"""A held arrow key turns the view only while the window has the keyboard: when another
program takes the focus, the key counts as released. Keys pressed while a menu is open belong
to the menu: Esc closes the menu and not the program, and an arrow moves in the menu without
turning the view afterwards."""

import hashlib
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import Program, XSession, check, run, wait_for  # noqa: E402


def picture(session, window):
    shot = subprocess.run(["import", "-window", str(window), "rgb:-"], env=session.env, capture_output=True,
                          timeout=30)
    check(shot.returncode == 0 and shot.stdout, "no picture of the window")
    return hashlib.sha1(shot.stdout).hexdigest()


def hide_moving_elements(session, program, window):
    """Hides what moves by itself (sea, raft with its flag, seagulls): the picture then changes
    only when the camera moves."""
    for letter in ("o", "r", "a"):
        session.key(window, "alt+r", letter)
    program.wait_frames(5)


def wait_menu_open(program):
    """An open menu stops the frames: waits until none come for half a second."""
    def none_for_a_while():
        before = len(program.swaps())
        time.sleep(0.5)
        return len(program.swaps()) == before
    wait_for(none_for_a_while, 5, "the menu to open")


def keys_in_open_menus():
    session = XSession(wm=True)
    program = Program(session, "held-keys-menu")
    try:
        window = program.main_window()
        program.wait_frames(3)
        hide_moving_elements(session, program, window)
        session.x("xdotool", "windowfocus", "--sync", str(window), check_rc=True)
        title = ("mousemove", "--window", str(window), "20", "10")  # the first title of the bar
        bar_end = ("mousemove", "--window", str(window), "780", "10")

        session.x("xdotool", *title, "click", "1", check_rc=True)
        wait_menu_open(program)
        session.x("xdotool", "key", "Escape", check_rc=True)
        time.sleep(0.5)
        check(program.process.poll() is None, "Esc in a menu opened with the mouse closed the program")
        program.wait_frames(5)

        still = picture(session, window)
        session.x("xdotool", *title, "click", "1", check_rc=True)
        wait_menu_open(program)
        session.x("xdotool", "key", "Right", check_rc=True)  # to the next menu of the bar
        time.sleep(0.3)
        # A click on the bar beyond its titles closes the menu.
        session.x("xdotool", *bar_end, "click", "1", check_rc=True)
        program.wait_frames(5)
        check(picture(session, window) == still, "the Right arrow pressed in a menu turned the view")
        program.wait_frames(10)
        check(picture(session, window) == still, "the view turns by itself after Right in a menu")

        # F1 in an open menu leaves the menu bar where it is.
        canvas = lambda: max(c["height"] for c in session.children(window))
        height = canvas()
        session.x("xdotool", *title, "click", "1", check_rc=True)
        wait_menu_open(program)
        session.x("xdotool", "key", "F1", check_rc=True)
        time.sleep(0.3)
        session.x("xdotool", *bar_end, "click", "1", check_rc=True)
        program.wait_frames(5)
        check(canvas() == height, "F1 in an open menu detached the menu bar")
        print("keys in a menu opened with the mouse stay in the menu")

        # A key held when a menu opens from the keyboard is released in the menu: it counts as
        # released, and the view does not turn on after the menu closes.
        session.x("xdotool", "keydown", "Down", check_rc=True)
        program.wait_frames(3)
        session.x("xdotool", "key", "alt+r", check_rc=True)
        wait_menu_open(program)
        session.x("xdotool", "keyup", "Down", check_rc=True)
        session.x("xdotool", "key", "Escape", check_rc=True)
        program.wait_frames(3)
        moved = picture(session, window)
        program.wait_frames(10)
        check(picture(session, window) == moved, "a key released in a menu stays held")
        print("a key released in a keyboard-opened menu counts as released")
    finally:
        program.stop()
        session.close()


def test():
    keys_in_open_menus()
    session = XSession(wm=False)
    program = Program(session, "held-keys")
    try:
        window = program.main_window()
        program.wait_frames(3)
        hide_moving_elements(session, program, window)
        still = picture(session, window)
        program.wait_frames(5)
        check(picture(session, window) == still, "the picture changes with no key held")

        session.x("xdotool", "keydown", "Right", check_rc=True)
        program.wait_frames(10)
        check(picture(session, window) != still, "a held Right arrow did not turn the view")

        logo = session.other_program("100x100+0+0")
        session.x("xdotool", "windowfocus", "--sync", logo, check_rc=True)
        program.wait_frames(5)
        stopped = picture(session, window)
        program.wait_frames(10)
        check(picture(session, window) == stopped, "the view kept turning after the window lost the keyboard")
        session.x("xdotool", "keyup", "Right", check_rc=True)
    finally:
        program.stop()
        session.close()


if __name__ == "__main__":
    run(test)
