#!/usr/bin/env python3
"""One copy at a time: a second start says so, exits, and brings the first copy's window
forward, with a window manager (also from iconified) and without one; two copies started
together end with exactly one running. Under a window manager the second copy's box is on top
of the first copy's always-on-top window, and so is a box the first copy shows while running."""

import os
import re
import socket
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import Program, XSession, check, run, wait_for  # noqa: E402

ALREADY = "Application is already running..."


def second_start(session, first, name, while_box_open=None):
    second = Program(session, name, config=first.config)
    second.wait_stderr(ALREADY)
    second.message_box()
    if while_box_open is not None:
        while_box_open()
    opened = second.windows("Palmcrest")
    check(not opened, "the second copy opened a main window: %s" % [
        session.x("xprop", "-id", str(w), "WM_NAME", "WM_CLASS", "_NET_WM_PID") for w in opened])
    second.dismiss_box()
    rc = second.wait_exit()
    second.check_status(rc, 0, "the second copy")
    second.stop()
    return second


def stacking(session):
    """Top-level windows of the root, bottom to top (xwininfo lists the topmost first)."""
    out = session.x("xwininfo", "-root", "-children")
    return [int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")][::-1]


def with_window_manager():
    session = XSession(wm=True)
    first = Program(session, "instance-first-wm")
    try:
        window = first.main_window()
        first.wait_frames(3)
        session.x("xdotool", "windowminimize", "--sync", str(window), check_rc=True)
        wait_for(lambda: not session.geometry(window)["viewable"], 5, "the window to be iconified")
        def still_iconified():
            time.sleep(0.3)
            check(not session.geometry(window)["viewable"], "the first window was restored before the box was dismissed")
        second_start(session, first, "instance-second-wm", still_iconified)
        wait_for(lambda: session.geometry(window)["viewable"], 5, "the first window to be restored")
        wait_for(lambda: session.active_window() == window, 5, "the first window to be active")
        check(first.process.poll() is None, "the first copy stopped")
        first.wait_frames(5)
        print("with a window manager: iconified window restored and activated")
        second_box_on_top(session, first, window)
        running_box_on_top(session, first, window)
        print("with a window manager: the boxes are on top")
    finally:
        first.stop()
        session.close()


def without_window_manager():
    session = XSession(wm=False)
    first = Program(session, "instance-first")
    cover = None
    try:
        window = first.main_window()
        geometry = session.geometry(window)
        # Another program's window over ours.
        cover = session_process(session, ["xlogo", "-geometry", "900x700+%d+%d" % (geometry["x"], geometry["y"])])
        wait_for(lambda: not top_palmcrest(session, window), 5, "another window to cover ours")
        second_start(session, first, "instance-second")
        wait_for(lambda: top_palmcrest(session, window), 5, "the first window to be raised")
        print("without a window manager: the first window was raised over the other program")
    finally:
        if cover is not None:
            cover.terminate()
        first.stop()
        session.close()


def client_stacking(session):
    """The window manager's client windows, bottom to top."""
    out = session.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def wm_state(session, window):
    return session.x("xprop", "-id", str(window), "_NET_WM_STATE")


def check_on_top(session, box, what):
    check(session.geometry(box)["viewable"], "%s is not viewable" % what)
    order = client_stacking(session)
    check(box in order and order[-1] == box, "%s is not the topmost window: stacking %s, box %s" % (
        what, [hex(w) for w in order], hex(box)))


def second_box_on_top(session, first, window):
    """The second copy's box: above the first copy's window and on the task bar (it has no
    owner); once dismissed, the first copy comes to the top."""
    second = Program(session, "instance-second-on-top", config=first.config)
    second.wait_stderr(ALREADY)
    box = second.message_box()
    check_on_top(session, box, "the second copy's box")
    check("SKIP_TASKBAR" not in wm_state(session, box), "the second copy's box is not on the task bar: %s"
          % wm_state(session, box))
    second.dismiss_box()
    second.check_status(second.wait_exit(), 0, "the second copy")
    second.stop()
    wait_for(lambda: client_stacking(session)[-1:] == [window], 5, "the first copy to be raised")


def running_box_on_top(session, program, window):
    """A box shown while running (a refused full-screen switch: Xvfb has one display mode)
    belongs to the main window and lies above it."""
    session.key(window, "alt+Return")
    box = program.message_box()
    check_on_top(session, box, "the box of the refused switch")
    transient = session.x("xprop", "-id", str(box), "WM_TRANSIENT_FOR")
    check(hex(window) in transient, "the box is not transient for the main window: " + transient)
    program.dismiss_box()


def top_palmcrest(session, window):
    order = stacking(session)
    return window in order and all(session.geometry(w)["viewable"] is False for w in order[order.index(window) + 1:])


def session_process(session, args):
    import subprocess
    return subprocess.Popen(args, env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def racing_starts():
    session = XSession(wm=False)
    config = os.path.join(session.tmp, "race-config")
    copies = [Program(session, "race-%d" % i, config=config) for i in range(2)]
    try:
        def settled():
            told = [c for c in copies if ALREADY in c.stderr()]
            running = [c for c in copies if c.windows("Palmcrest")]
            return (told, running) if len(told) == 1 and len(running) == 1 else None
        try:
            told, running = wait_for(settled, 30, "one copy to run and the other to be told")
        except Exception:
            for c in copies:
                print("copy %d: status %s, windows %s, output %r" % (
                    c.process.pid, c.process.poll(), c.windows("Palmcrest"), c.stderr()))
            raise
        check(told[0] is not running[0], "the same copy both runs and was told")
        told[0].dismiss_box()
        rc = told[0].wait_exit()
        told[0].check_status(rc, 0, "the refused copy")
        running[0].wait_frames(5)
        print("two copies started together: one runs, the other was told and exited")
    finally:
        for c in copies:
            c.stop()
        session.close()


def first_dies_while_starting():
    """The copy holding the lock ends while a second one waits for its window: the waiting copy
    sees the lock free and starts itself, with no box. The second copy reads a profile of its
    own, so it can find no window of the first and the lock alone holds it back."""
    session = XSession(wm=False)
    first = Program(session, "dying-first", config=os.path.join(session.tmp, "dying-first"))
    second = None
    try:
        first.main_window()
        second = Program(session, "dying-second", config=os.path.join(session.tmp, "dying-second"))
        time.sleep(2)  # the second copy waits for a window that never comes
        check(not second.windows("Palmcrest"), "the second copy did not wait for the first")
        first.stop()
        second.main_window(30)
        check(ALREADY not in second.stderr(), "the second copy said: " + second.stderr())
        second.wait_frames(3)
        print("the first copy ended while the second waited: the second one runs")
    finally:
        first.stop()
        if second is not None:
            second.stop()
        session.close()


def stale_class_name():
    """A profile whose stored class name leads to another program's window (an edited profile,
    or one of another program's): the program starts all the same, and stores its own class name
    for the next start. So does a window of the program's own class that another program's
    process shows."""
    session = XSession(wm=False)
    config = os.path.join(session.tmp, "stale-config")
    os.makedirs(config, mode=0o700)
    other = session_process(session, ["xlogo"])
    try:
        logo = int(wait_for(lambda: session.run("xdotool", "search", "--onlyvisible", "--class", "XLogo",
                                                 timeout=30).split()[:1], 10, "the other program's window")[0])
        host = socket.gethostname()
        cases = [("another program's class", "XLogo", None),
                 ("this program's class on another program's window", "Palmcrest", "Palmcrest")]
        for what, stored, disguise in cases:
            if disguise is not None:
                session.x("xdotool", "set_window", "--class", disguise, str(logo), check_rc=True)
                session.x("xprop", "-id", str(logo), "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
                          str(other.pid), check_rc=True)
                session.x("xprop", "-id", str(logo), "-f", "WM_CLIENT_MACHINE", "8s", "-set", "WM_CLIENT_MACHINE",
                          host, check_rc=True)
            with open(os.path.join(config, "palmcrest.ini"), "w") as f:
                f.write("[Other]\nkeep=1\n[mcInit]\nmcClsName=%s\n" % stored)
            copy = Program(session, "stale-" + stored, config=config)
            try:
                copy.main_window(30)
                check(ALREADY not in copy.stderr(), "%s kept the program from starting: %s" % (what, copy.stderr()))
                with open(os.path.join(config, "palmcrest.ini")) as f:
                    stored_now = f.read()
                check(stored_now == "[Other]\nkeep=1\n[mcInit]\nmcClsName=Palmcrest\n",
                      "the profile was not put right: %r" % stored_now)
                copy.wait_frames(3)
            finally:
                copy.stop()
            print("a stored class name leading to %s: the program starts" % what)
    finally:
        other.terminate()
        session.close()


def test():
    stale_class_name()
    with_window_manager()
    without_window_manager()
    racing_starts()
    first_dies_while_starting()


if __name__ == "__main__":
    run(test)
