#!/usr/bin/env python3
"""The desktop checks in Wayland sessions, where the program runs through the compositor's
Xwayland: xwayland_desktops_test.py COMPOSITOR, where COMPOSITOR is sway or mutter, each headless
with a 1280 x 1024 output. A compositor that cannot start fails the test. (weston has a test of
its own, wayland_test.py: it gives back any window it showed full screen 32 pixels up and left of
where it was, xlogo's too.)

Xwayland changes no mode: a switch is the program's alone, which Xwayland answers by reporting
800 x 600 to the program (and marking its windows with that monitor, where the compositor reads
it), while the output and every other program keep the desktop's mode; the compositor scales the
window's picture to the output.

Each run: every menu opens and closes; Alt+Enter twice fills the output and gives the window back
framed where and as large as it was; the same from Maximized (stacking compositors) and from the
compositor's own full screen; the menu bar is drawn in full screen; a second copy started during
full screen shows its box above, with the keyboard, and Enter answers it; killed in full screen,
the program leaves nothing switched and its watch ends.

Every compositor runs in a mount and network namespace of its own, with a private /tmp: sway's
and mutter's Xwayland take the lowest free display numbers, which would otherwise collide with
other tests' displays and the host's."""

import glob
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import window_managers_test as desktop  # noqa: E402
from fullscreen_watch_test import watches_of  # noqa: E402
from xdisplay import stop_process  # noqa: E402
from xsession import Program, XSession, capture, check, run, wait_for  # noqa: E402

OUTPUT = desktop.DESKTOP
SMALL = desktop.SMALL
# sway runs as this user (it refuses root), in a home of its own.
NOBODY = 65534
AS_NOBODY = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]
SWAY_CONFIG = "xwayland force\noutput HEADLESS-1 resolution %dx%d\nfocus_follows_mouse no\n" % OUTPUT
# sway tiles: the window's place is its tile, and it maximizes nothing.
TILING = {"sway"}
NAMESPACE_MARK = "PALMCREST_XWAYLAND_NAMESPACE"


def enter_namespace():
    """Runs this script again in a mount and network namespace of its own, with /tmp private."""
    if os.environ.get(NAMESPACE_MARK) == str(os.getpid()):
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp"], check=True)
        os.mkdir("/tmp/.X11-unix", 0o1777)
        os.chmod("/tmp/.X11-unix", 0o1777)
        return
    # unshare execs the script itself: the process id stays the one it was given.
    command = ["unshare", "--mount", "--net", "--", "sh", "-c",
               'export %s=$$; exec "$@"' % NAMESPACE_MARK, "sh", sys.executable] + sys.argv
    status = subprocess.run(command).returncode
    sys.exit(status if status >= 0 else 1)


def x_displays():
    return sorted(int(name[1:]) for name in os.listdir("/tmp/.X11-unix") if re.fullmatch(r"X\d+", name))


class HeadlessSession(XSession):
    """A headless compositor with its Xwayland; clients of this session talk to the Xwayland."""

    def __init__(self, name):
        self.name = name
        self.tmp = tempfile.mkdtemp(prefix="palmcrest-xwl-")
        self.server = self.wm = self.bus = None
        self.others = []
        self.log = os.path.join(self.tmp, name + ".log")
        self.runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        getattr(self, "start_" + name)()
        self.display = wait_for(lambda: self.started() or next((":%d" % n for n in x_displays()), None), 15,
                                "%s's Xwayland socket" % name)
        self.env["DISPLAY"] = self.display
        if name == "sway":
            # Xwayland lets in its own user only: the program and the test's tools run as root.
            wait_for(lambda: self.allow_root(), 15, "sway's Xwayland to let root in")
        wait_for(lambda: self.answers(), 15, "%s's Xwayland to answer" % name)

    def started(self):
        check(self.wm.poll() is None, "%s ended at once (status %s): %s" % (
            self.name, self.wm.returncode, open(self.log).read()[-2000:]))

    def answers(self):
        self.started()
        return subprocess.run(["xdpyinfo"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=30).returncode == 0

    def allow_root(self):
        self.started()
        return subprocess.run(AS_NOBODY + ["xhost", "+si:localuser:root"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=30).returncode == 0

    def start_sway(self):
        # sway refuses root: it runs as nobody, with a runtime folder and a home it owns.
        home = os.path.join(self.tmp, "sway")
        os.makedirs(home)
        with open(os.path.join(home, "config"), "w") as f:
            f.write(SWAY_CONFIG)
        os.chmod(self.tmp, 0o755)
        for path in (home, self.runtime):
            os.chown(path, NOBODY, NOBODY)
        env = dict(self.env, HOME=home, XDG_RUNTIME_DIR=self.runtime, WLR_BACKENDS="headless",
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        with open(self.log, "w") as log:
            self.wm = subprocess.Popen(AS_NOBODY + ["sway", "-c", os.path.join(home, "config")], env=env,
                                       stdout=log, stderr=log)

    def start_mutter(self):
        # mutter wants a session bus; its Xwayland lets in those with the key it writes.
        bus_address = "unix:path=" + os.path.join(self.tmp, "bus")
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--address=" + bus_address],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(os.path.join(self.tmp, "bus")), 10, "the session bus")
        home = os.path.join(self.tmp, "home")
        env = dict(self.env, HOME=home, XDG_RUNTIME_DIR=self.runtime, DBUS_SESSION_BUS_ADDRESS=bus_address,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"))
        with open(self.log, "w") as log:
            self.wm = subprocess.Popen(["mutter", "--headless", "--wayland", "--virtual-monitor", "%dx%d" % OUTPUT],
                                       env=env, stdout=log, stderr=log)
        self.env["XAUTHORITY"] = wait_for(lambda: self.started() or glob.glob(self.runtime + "/.mutter-Xwaylandauth.*"),
                                          15, "mutter's Xwayland key")[0]

    def close(self):
        for other in self.others:
            other.terminate()
        stop_process(self.wm)
        stop_process(self.bus)

    def output_mode(self):
        """The output's mode as every program but the one that switched sees it."""
        m = re.search(r"current (\d+) x (\d+)", self.x("xrandr"))
        return (int(m.group(1)), int(m.group(2))) if m else None

    def mode(self):
        """The mode the program is given: the monitor Xwayland marks its windows with while it has
        switched (one for all its top-level windows, framed or not), else the output's."""
        for line in self.x("xwininfo", "-root", "-tree").splitlines():
            if line.strip().startswith("0x") and "Palmcrest" in line:
                rects = self.x("xprop", "-id", line.split()[0], "_XWAYLAND_RANDR_EMU_MONITOR_RECTS")
                values = [int(v) for v in re.findall(r"-?\d+", rects.partition("=")[2])]
                if len(values) >= 4:
                    return tuple(values[2:4])
        return self.output_mode()


def menu_bar_in_full_screen(session, program, window, area):
    """The menu bar is drawn in full screen, in the window's own picture (Xwayland has no picture
    of the screen), and the output keeps the desktop's mode for every other program."""
    windowed = desktop.place(session, window)
    desktop.full(session, program, window, area)
    time.sleep(0.5)
    check(session.output_mode() == OUTPUT, "the output left the desktop's mode: %s" % (session.output_mode(),))
    _, _, shown = capture(session, window, os.path.join(program.dir, "full-screen-menu-bar.ppm"))
    samples = [shown(x, y) for x in range(2, 400, 4) for y in range(2, 16, 2)]
    black = sum(1 for p in samples if sum(p) < 60) / len(samples)
    print("the menu bar in full screen: %.0f%% black; other programs see the output at %s" % (
        black * 100, session.output_mode()))
    check(black < 0.5, "the menu bar is not drawn in full screen (%.0f%% black)" % (black * 100))
    desktop.back(session, window, windowed, "after the menu bar's check")


def sway_view(session, window):
    """sway's own record of an X window: its node in sway's tree, or None."""
    sock = glob.glob(session.runtime + "/sway-ipc.*.sock")
    tree = json.loads(session.x("swaymsg", "-s", sock[0], "-t", "get_tree", "-r") or "{}") if sock else {}
    nodes = [tree]
    while nodes:
        node = nodes.pop()
        if node.get("window") == window:
            return node
        nodes += node.get("nodes", []) + node.get("floating_nodes", [])
    return None


def second_copy_sway(session, program, window, area):
    """sway draws the second copy's box above the full-screen window it is transient for, but
    gives a window opened over a full screen no keyboard, and a request for it only marks it
    urgent (its default focus_on_window_activation): the box has the keyboard once the user
    clicks it, as sway's own focus command does here, and Enter then answers it."""
    desktop.full(session, program, window, area)
    second = Program(session, "xwayland-sway-second", config=program.config)
    try:
        box = second.message_box()
        wait_for(lambda: (sway_view(session, box) or {}).get("visible"), 5, "sway to show the second copy's box")
        transient = session.x("xprop", "-id", str(box), "WM_TRANSIENT_FOR")
        check(("%#x" % window) in transient, "the box is not transient for the full-screen window: " + transient)
        print("the second copy's box shows above the full screen; the keyboard is with %#x" % desktop.focused(session))
        sock = glob.glob(session.runtime + "/sway-ipc.*.sock")[0]
        session.x("swaymsg", "-s", sock, "[id=%d] focus" % box, check_rc=True)
        wait_for(lambda: desktop.focused(session) == box, 5, "the box to have the keyboard once clicked")
        desktop.answer_box(session, second)
    finally:
        second.stop()
    desktop.leave_after_box(session, window)
    print("clicked, the second copy's box had the keyboard; Enter answered it")


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def killed(session, area):
    """Killed in full screen: nothing stays switched, no window is left, and the watch ends."""
    program = Program(session, "xwayland-%s-killed" % session.name)
    try:
        window = program.main_window(30)
        program.wait_frames(3)
        desktop.full(session, program, window, area)
        watches = watches_of(program.process.pid)
        check(watches, "no display-mode watch runs beside the program in full screen")
        program.process.send_signal(signal.SIGKILL)
        program.process.wait(10)
        wait_for(lambda: session.mode() == OUTPUT, 5, "no window of the program to be left switched")
        wait_for(lambda: not any(running(pid) for pid in watches), 5, "the watch to end")
        check(session.output_mode() == OUTPUT, "the output was left at %s" % (session.output_mode(),))
    finally:
        program.stop()
    print("killed in full screen: nothing left switched, the watch ended")


def test():
    name = sys.argv[1] if len(sys.argv) > 1 else "sway"
    check(name in ("sway", "mutter"), "unknown compositor " + name)
    enter_namespace()
    began = time.monotonic()
    session = HeadlessSession(name)
    print("%s with its Xwayland on %s in %.1f s" % (name, session.display, time.monotonic() - began))
    # The compositor's full screen covers the output; the program's picture there is its own
    # 800 x 600 mode scaled up, or drawn at the output's size.
    area = (0, 0) + OUTPUT
    program = Program(session, "xwayland-" + name)
    try:
        window = program.main_window(30)
        program.wait_frames(3)
        desktop.every_menu(session, program, window)
        desktop.twice(session, program, window, area)
        if name not in TILING:
            desktop.maximized_twice(session, program, window, area)
        desktop.wm_full_screen_twice(session, program, window, area)
        menu_bar_in_full_screen(session, program, window, area)
        (second_copy_sway if name == "sway" else desktop.second_copy)(session, program, window, area)
        program.escape_ends(window)
        killed(session, area)
    finally:
        program.stop()
        session.close()


if __name__ == "__main__":
    run(test)
