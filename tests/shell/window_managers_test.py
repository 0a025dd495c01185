#!/usr/bin/env python3
"""The desktop checks under the window managers users run: window_managers_test.py WM, where WM
is none, openbox, xfwm4, fluxbox, i3, mutter, kwin (each on Xvfb with an 800 x 600 mode added)
or two-outputs (openbox on Xorg's dummy driver with two outputs side by side). A window manager
that cannot start fails the test.

Each run: every menu opens; Alt+Enter twice fills the output and gives the window back where and
as large as it was; the same from Maximized and from the window manager's own full screen; the
menu bar is drawn in full screen; minimised in full screen, the window stays minimised with the
desktop's mode back; a second copy started during full screen shows its box above, with the
keyboard, and Enter answers it; the About box's keys work after any number of Tabs and its link's
focus mark is the text's size; a window narrower than the menu bar's items makes the toolkit
complain of nothing; killed in full screen, the program's watch puts the mode back.
With two outputs, the output under the window's centre is switched and covered, and no other."""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from randr import Randr  # noqa: E402
from xdisplay import stop_process  # noqa: E402
from xsession import Program, XSession, capture, check, run, wait_for  # noqa: E402

DESKTOP = (1280, 1024)
SMALL = (800, 600)

# i3 without a configuration of its own binds Alt+Enter to a terminal; this one binds nothing.
I3_CONFIG = "font pango:monospace 8\nfocus_follows_mouse no\n"

# How each window manager is started on the session's display (in a home of its own, with a
# session bus of its own: mutter and kwin want one).
COMMANDS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
    "fluxbox": ["fluxbox"],
    "i3": ["i3", "-c", "{home}/i3.config"],
    "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
    "kwin": ["kwin_x11", "--replace"],
    "two-outputs": ["openbox", "--sm-disable"],
}
# Window managers whose own full screen of a framed window larger than the 800 x 600 mode lies
# elsewhere than the output's corner, whatever the program: fluxbox puts it 19 px low, below
# where its title bar was. The test measures that place with another program's window, xrandr's
# switch and wmctrl's full screen alone, and expects the program's window there.
OWN_PLACE = {"fluxbox"}
# A tiling window manager places the window itself: the windowed place is its tile, and there
# is no minimising.
TILING = {"i3"}

XORG_CONF = """Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 192000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2560 1024
  EndSubSection
EndSection
"""


class Desktop(XSession):
    """The display (Xvfb, or Xorg's dummy driver for two outputs) with the window manager on it."""

    def __init__(self, name):
        self.name = name
        if name == "two-outputs":
            self.start_xorg()
        else:
            super().__init__(wm=False)
            self.randr = Randr(self.display)
            self.randr.add_mode(*SMALL)
        self.bus = self.wm = None
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.home, exist_ok=True)
        if name in COMMANDS:
            self.start_wm(name)

    def start_xorg(self):
        self.tmp = tempfile.mkdtemp(prefix="palmcrest-wm-")
        self.others = []
        conf = os.path.join(self.tmp, "xorg.conf")
        with open(conf, "w") as f:
            f.write(XORG_CONF)
        read_fd, write_fd = os.pipe()
        self.server = subprocess.Popen(
            ["Xorg", "-displayfd", str(write_fd), "-config", conf, "-configdir", self.tmp, "-noreset", "-nolisten",
             "tcp", "-logfile", os.path.join(self.tmp, "xorg.log"), "-novtswitch", "-sharevts"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        check(number != "", "Xorg with the dummy driver did not start (xserver-xorg-video-dummy)")
        self.xvfb = self.server
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        for output in ("DUMMY0", "DUMMY1"):
            for mode in ("1280x1024", "800x600"):
                self.x("xrandr", "--addmode", output, mode)
        self.x("xrandr", "--fb", "2560x1024", "--output", "DUMMY0", "--mode", "1280x1024", "--pos", "0x0",
               "--primary", "--output", "DUMMY1", "--mode", "1280x1024", "--pos", "1280x0", check_rc=True)
        check(len(self.outputs()) == 2, "the dummy driver shows %s, not two outputs" % self.outputs())

    def start_wm(self, name):
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        with open(os.path.join(self.home, "i3.config"), "w") as f:
            f.write(I3_CONFIG)
        bus_address = "unix:path=" + os.path.join(self.tmp, "bus")
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--address=" + bus_address],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(os.path.join(self.tmp, "bus")), 10, "the session bus")
        env = dict(self.env, HOME=self.home, XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS=bus_address,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"), QT_QPA_PLATFORM="xcb")
        self.wm_log = os.path.join(self.tmp, "wm.log")
        command = [part.format(home=self.home) for part in COMMANDS[name]]
        with open(self.wm_log, "w") as log:
            self.wm = subprocess.Popen(command, env=env, stdout=log, stderr=log)

        def ready():
            check(self.wm.poll() is None, "%s ended at once (status %s): %s" % (
                command[0], self.wm.returncode, open(self.wm_log).read()[-2000:]))
            out = self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
            return "window id" in out
        wait_for(ready, 30, command[0] + " to take the display")
        time.sleep(1)  # its own start-up (panels, key bindings) done

    def outputs(self):
        """{name: (x, y, width, height)} of the lit outputs."""
        found = {}
        for m in re.finditer(r"^(\S+) connected (?:primary )?(\d+)x(\d+)\+(\d+)\+(\d+)", self.x("xrandr"), re.M):
            found[m.group(1)] = (int(m.group(4)), int(m.group(5)), int(m.group(2)), int(m.group(3)))
        return found

    def mode(self):
        return self.randr.current_mode()

    def close(self):
        stop_process(self.wm)
        stop_process(self.bus)
        super().close()


def place(session, window):
    g = session.geometry(window)
    return (g["x"], g["y"], g["width"], g["height"])


def wm_state(session, window):
    return session.x("xprop", "-id", str(window), "_NET_WM_STATE", "WM_STATE")


def iconic(session, window):
    """Minimised: a compositing window manager may keep the window mapped, but not in this state."""
    return "window state: Iconic" in wm_state(session, window)


def open_popup(session, pid):
    """The open menu: a viewable override-redirect window of the program."""
    for line in session.x("xwininfo", "-root", "-children").splitlines():
        if line.strip().startswith("0x") and "Palmcrest" in line:
            info = session.x("xwininfo", "-id", line.split()[0])
            if "IsViewable" in info and "Override Redirect State: yes" in info:
                return int(line.split()[0], 16)
    return 0


def every_menu(session, program, window):
    for letter in "rseoma":
        session.key(window, "alt+" + letter)
        wait_for(lambda: open_popup(session, program.process.pid), 5, "the menu of Alt+" + letter)
        session.x("xdotool", "key", "Escape")
        wait_for(lambda: not open_popup(session, program.process.pid), 5, "the menu of Alt+%s to close" % letter)
    print("every menu opened and closed")


def full(session, program, window, area):
    session.key(window, "alt+Return")
    wait_for(lambda: session.mode() == SMALL, 5, "the 800 x 600 mode")
    # The output's corner, or where the window manager itself puts a full-screen window.
    areas = {area, (0, 0) + SMALL}
    wait_for(lambda: place(session, window) in areas, 5,
             "the window to cover the output %s (it is at %s)" % (area, place(session, window)))
    check("Error" not in program.stderr(), "full screen reported an error: " + program.stderr()[-2000:])


def back(session, window, windowed, what):
    session.key(window, "alt+Return")
    wait_for(lambda: session.mode() == DESKTOP, 5, "the desktop's mode back")
    # Each step of the way back is given time: a window manager that first puts the window
    # elsewhere, then moves it, fails only if it stays there.
    try:
        wait_for(lambda: place(session, window) == windowed, 5, "")
    except Exception:
        check(False, "%s: the window came back at %s, not at %s" % (what, place(session, window), windowed))
    time.sleep(0.5)
    check(place(session, window) == windowed, "%s: the window moved on to %s after it came back at %s" % (
        what, place(session, window), windowed))


def twice(session, program, window, area):
    windowed = place(session, window)
    for round_ in range(2):
        full(session, program, window, area)
        time.sleep(1.5)
        back(session, window, windowed, "Alt+Enter twice, round %d" % (round_ + 1))
        time.sleep(0.5)
    print("Alt+Enter twice, two rounds: back at %s each time" % (windowed,))


def screen_mode(session, program, window, item):
    """Screen mode > the item of that letter, once the menu shows: a key typed before it is open
    goes to the window, which a loaded machine shows now and then."""
    session.key(window, "alt+s")
    wait_for(lambda: open_popup(session, program.process.pid), 5, "the Screen mode menu")
    session.x("xdotool", "key", item)


def maximized_twice(session, program, window, area):
    screen_mode(session, program, window, "m")
    wait_for(lambda: place(session, window)[2] > 1000, 5, "the window to be maximized")
    time.sleep(0.5)
    maximized = place(session, window)
    full(session, program, window, area)
    time.sleep(1.5)
    back(session, window, maximized, "Maximized, then Alt+Enter twice")
    screen_mode(session, program, window, "n")
    wait_for(lambda: place(session, window)[2] == SMALL[0], 5, "the window to be normal again")
    time.sleep(0.5)
    print("Maximized, then Alt+Enter twice: back maximized at %s" % (maximized,))


def wm_full_screen_twice(session, program, window, area):
    windowed = place(session, window)
    session.x("wmctrl", "-i", "-r", str(window), "-b", "add,fullscreen", check_rc=True)
    wait_for(lambda: place(session, window)[2:] == DESKTOP, 5,
             "the window manager's full screen (the window is at %s)" % (place(session, window),))
    time.sleep(0.5)
    full(session, program, window, area)
    time.sleep(1.5)
    back(session, window, windowed, "the window manager's full screen, then Alt+Enter twice")
    print("the window manager's full screen, then Alt+Enter twice: back at %s" % (windowed,))


def menu_bar_in_full_screen(session, program, window, area):
    windowed = place(session, window)
    full(session, program, window, area)
    time.sleep(0.5)
    # What the screen shows (a compositor's picture too), where the menu bar lies.
    _, _, shown = capture(session, "root", os.path.join(program.dir, "full-screen-menu-bar.ppm"))
    samples = [shown(x, y) for x in range(area[0] + 2, area[0] + 400, 4) for y in range(area[1] + 2, area[1] + 16, 2)]
    black = sum(1 for p in samples if sum(p) < 60) / len(samples)
    print("the menu bar in full screen: %.0f%% black" % (black * 100))
    check(black < 0.5, "the menu bar is not drawn in full screen (%.0f%% black)" % (black * 100))
    back(session, window, windowed, "after the menu bar's check")


def top_level(session, window):
    """The child of the root that holds the window (the window manager's frame, or itself)."""
    out = session.x("xwininfo", "-tree", "-id", str(window))
    m = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
    parent = int(m.group(1), 16) if m else 0
    root = int(re.search(r"Root window id: (0x[0-9a-f]+)", out).group(1), 16)
    return window if parent in (0, root) else top_level(session, parent)


def stacked_above(session, upper, lower):
    """upper lies above lower among the root's children (which xwininfo lists top first)."""
    order = [int(line.split()[0], 16) for line in session.x("xwininfo", "-root", "-children").splitlines()
             if line.strip().startswith("0x")]
    a, b = top_level(session, upper), top_level(session, lower)
    return a in order and b in order and order.index(a) < order.index(b)


def focused(session):
    out = session.x("xdotool", "getwindowfocus").strip()
    return int(out) if out.isdigit() else 0


def second_copy(session, program, window, area):
    full(session, program, window, area)
    second = Program(session, "wm-%s-second" % session.name, config=program.config)
    try:
        box = second.message_box()
        wait_for(lambda: session.geometry(box)["viewable"], 5, "the second copy's box to show")
        wait_for(lambda: stacked_above(session, box, window), 5, "the second copy's box above the first copy")
        wait_for(lambda: focused(session) in (box, top_level(session, box)), 5,
                 "the second copy's box to have the keyboard (it is at %#x)" % focused(session))
        answer_box(session, second)  # no focusing first: the box has the keyboard
    finally:
        second.stop()
    leave_after_box(session, window)
    print("a second copy's box lay above the full screen, with the keyboard; Enter answered it")


def answer_box(session, second):
    """Enter, to the second copy's box that has the keyboard, ends the second copy."""
    session.x("xdotool", "key", "Return")
    check(second.wait_exit(5) == 0, "Enter should answer the box and end the second copy with status 0")


def leave_after_box(session, window):
    """The first copy is still in full screen after the second copy's box; Alt+Enter leaves it."""
    time.sleep(0.5)
    check(session.mode() == SMALL, "the first copy left full screen for the second copy's box")
    session.key(window, "alt+Return")
    wait_for(lambda: session.mode() == DESKTOP, 5, "the desktop's mode back")


def minimised(session, program, window, area):
    windowed = place(session, window)
    full(session, program, window, area)
    session.x("xdotool", "windowminimize", str(window), check_rc=True)
    wait_for(lambda: session.mode() == DESKTOP, 5, "the desktop's mode back after minimising")
    wait_for(lambda: iconic(session, window), 5, "the window to be minimised: " + wm_state(session, window))
    time.sleep(1.5)
    check(iconic(session, window), "minimised in full screen, the window came back: " + wm_state(session, window))
    session.x("wmctrl", "-i", "-a", str(window), check_rc=True)
    wait_for(lambda: not iconic(session, window), 5, "the window to come back from the task bar")
    wait_for(lambda: place(session, window) == windowed, 5,
             "the framed window at %s (it is at %s)" % (windowed, place(session, window)))
    print("minimised in full screen: stayed minimised, came back framed at %s" % (windowed,))


def blue_rows(picture, width, height):
    """The rows of a picture with a run of 40 pixels of the link's blue: a focus mark's."""
    rows = []
    for y in range(height):
        run_ = best = 0
        for x in range(width):
            r, g, b = picture(x, y)
            run_ = run_ + 1 if b > 200 and r < 80 and g < 80 else 0
            best = max(best, run_)
        if best >= 40:
            rows.append(y)
    return rows


def about_keys(session, program, window):
    """The About box: after any number of Tabs, Esc and Enter close it and Space leaves it open;
    the link's focus mark is as high as its text."""
    def open_box():
        session.key(window, "alt+a", "a")
        return wait_for(lambda: next(iter(program.windows("About")), 0), 10, "the About box")

    def closed():
        wait_for(lambda: not program.windows("About"), 5, "the About box to close")

    box = open_box()
    session.keys(box, "Tab")
    time.sleep(0.5)
    width, height, shown = capture(session, box, os.path.join(program.dir, "about-link-focused.ppm"))
    rows = blue_rows(shown, width, height)
    high = rows[-1] - rows[0] + 1 if rows else 0
    print("the link's focus mark: %d rows high" % high)
    check(0 < high <= 24, "the link's focus mark is %d rows high, not the text's height" % high)
    session.keys(box, "Escape")
    closed()
    for tabs in (2, 3, 4):
        box = open_box()
        session.keys(box, *(["Tab"] * tabs + ["space"]))
        time.sleep(0.3)
        check(program.windows("About"), "Space after %d Tabs closed the About box" % tabs)
        session.keys(box, "Escape" if tabs != 4 else "Return")
        closed()
    print("the About box's keys worked after 2, 3 and 4 Tabs")


def narrow(session, program, window):
    """Narrower than the menu bar's items (where the window manager lets it be): no complaint
    from the toolkit."""
    session.x("xdotool", "windowsize", "--sync", str(window), "300", "300")
    program.wait_frames(3)
    time.sleep(0.5)
    said = [line for line in program.stderr().splitlines() if "Gtk-CRITICAL" in line or "Gtk-WARNING" in line]
    check(not said, "the toolkit complained at a width of %d: %s" % (place(session, window)[2], said[:2]))
    print("at a width of %d: no complaint from the toolkit" % place(session, window)[2])


def killed(session, area):
    program = Program(session, "wm-%s-killed" % session.name)
    try:
        window = program.main_window()
        program.wait_frames(3)
        full(session, program, window, area)
        program.process.send_signal(signal.SIGKILL)
        program.process.wait(10)
        wait_for(lambda: session.mode() == DESKTOP, 5, "the watch to put the desktop's mode back")
    finally:
        program.stop()
    print("killed in full screen: the desktop's mode came back")


def wm_own_area(session):
    """Where the window manager shows a framed 800 x 600 window of another program full screen
    on the 800 x 600 mode (xrandr's switch, then wmctrl's full screen)."""
    logo = int(session.other_program("800x600+240+200"))
    session.randr.set_mode(*SMALL)
    try:
        session.x("wmctrl", "-i", "-r", str(logo), "-b", "add,fullscreen", check_rc=True)
        wait_for(lambda: place(session, logo)[2:] == SMALL, 5, "the other window's full screen")
        time.sleep(0.5)
        area = place(session, logo)
    finally:
        session.randr.set_mode(*DESKTOP)
        session.others.pop().terminate()
    print("the window manager's own full screen of another program's window: %s" % (area,))
    return area


def single_output(name):
    session = Desktop(name)
    area = wm_own_area(session) if name in OWN_PLACE else (0, 0) + SMALL
    program = Program(session, "wm-" + name)
    try:
        window = program.main_window()
        program.wait_frames(3)
        every_menu(session, program, window)
        twice(session, program, window, area)
        if name not in TILING and name != "none":  # nobody maximizes without a window manager
            maximized_twice(session, program, window, area)
        if name != "none":
            wm_full_screen_twice(session, program, window, area)
        menu_bar_in_full_screen(session, program, window, area)
        second_copy(session, program, window, area)
        if name not in TILING and name != "none":
            minimised(session, program, window, area)
        about_keys(session, program, window)
        narrow(session, program, window)
        program.escape_ends(window)
        killed(session, area)
    finally:
        program.stop()
        session.close()


def two_outputs():
    session = Desktop("two-outputs")
    program = Program(session, "wm-two-outputs")
    try:
        window = program.main_window()
        program.wait_frames(3)
        # On the left output the window's centre lies near its right edge: once that output has
        # shrunk to 800 x 600, most of the window lies on the right one.
        for name, origin, x in (("DUMMY1", 1280, 1280 + 240), ("DUMMY0", 0, 700)):
            other = "DUMMY0" if name == "DUMMY1" else "DUMMY1"
            session.x("xdotool", "windowmove", "--sync", str(window), str(x), "200", check_rc=True)
            time.sleep(0.5)
            windowed = place(session, window)
            session.key(window, "alt+Return")
            wait_for(lambda: session.outputs()[name][2:] == SMALL, 5, "%s switched to 800 x 600" % name)
            wait_for(lambda: place(session, window) == (origin, 0) + SMALL, 5,
                     "the window to cover %s (it is at %s)" % (name, place(session, window)))
            check(session.outputs()[other] == ((1280 - origin, 0) + DESKTOP),
                  "the other output changed: %s" % session.outputs())
            time.sleep(1.5)
            session.key(window, "alt+Return")
            wait_for(lambda: session.outputs()[name][2:] == DESKTOP, 5, "%s back at its mode" % name)
            wait_for(lambda: place(session, window) == windowed, 5,
                     "the window back at %s (it is at %s)" % (windowed, place(session, window)))
            print("centre on %s: that output switched and covered, the other kept; back at %s" % (name, windowed))
        program.escape_ends(window)
    finally:
        program.stop()
        session.close()


def test():
    name = sys.argv[1] if len(sys.argv) > 1 else "openbox"
    check(name in COMMANDS or name == "none", "unknown window manager " + name)
    if name == "two-outputs":
        two_outputs()
    else:
        single_output(name)


if __name__ == "__main__":
    run(test)
