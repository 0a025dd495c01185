#!/usr/bin/env python3
"""The program's open menus, two builds side by side: how many pixels differ.

Usage: menu_pictures.py BEFORE AFTER [VAR=VALUE...]

Each build runs on a private Xvfb (1280 x 1024) with a fresh home; each menu is opened (Render
plain and with its third item, checked, highlighted; Music plain and with its checked item
highlighted; Screen mode), and every window the menu shows is taken with ImageMagick's
`import -window`. VAR=VALUE set for both, e.g. GDK_SCALE=2 or GTK_THEME=Adwaita:dark. Prints
the differing pixels of each picture and whether the toolkit's SVG renderer was loaded."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
sys.path.insert(0, os.path.join(root, "tests", "support"))
import xsession  # noqa: E402

MENUS = (("alt+r", 0), ("alt+r", 2), ("alt+m", 0), ("alt+m", 1), ("alt+s", 0))


def pictures(session, program, settings, folder):
    xsession.BIN = os.path.abspath(program)
    home = tempfile.mkdtemp(prefix="palmcrest-menu-pictures-")
    run = xsession.Program(session, "menu-pictures", config=home + "/config",
                           env=dict({"HOME": home, "XDG_CACHE_HOME": home + "/cache"}, **settings))
    taken = []
    try:
        window = run.main_window()
        run.wait_frames(3)
        for menu, downs in MENUS:
            session.key(window, menu)
            time.sleep(0.6)
            for _ in range(downs):
                session.key(window, "Down")
                time.sleep(0.2)
            time.sleep(0.4)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(run.process.pid)],
                                   env=session.env, capture_output=True, text=True).stdout.split()
            for k, shown in enumerate(w for w in found if int(w) != int(window)):
                path = os.path.join(folder, "%s-%d-%d.png" % (menu.replace("+", ""), downs, k))
                session.x("import", "-window", shown, path, check_rc=True)
                taken.append(os.path.basename(path))
            session.key(window, "Escape")
            time.sleep(0.3)
        with open("/proc/%d/maps" % run.process.pid) as f:
            svg = "librsvg" in f.read()
    finally:
        run.stop()
        shutil.rmtree(home, ignore_errors=True)
    return taken, svg


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    settings = dict(s.split("=", 1) for s in sys.argv[3:])
    xsession.PROBE = xsession.PROBE or os.path.join(root, "build", "bench", "frame_probe", "frame_probe.so")
    folders = [tempfile.mkdtemp(prefix="palmcrest-menus-") for _ in range(2)]
    session = xsession.XSession(wm=False)
    try:
        results = [pictures(session, program, settings, folder) for program, folder in zip(sys.argv[1:3], folders)]
    finally:
        session.close()
    for label, (_, svg) in zip(("before", "after"), results):
        print("%s: the SVG renderer %s" % (label, "loaded" if svg else "not loaded"))
    for name in results[0][0]:
        other = os.path.join(folders[1], name)
        if not os.path.exists(other):
            print("%-16s missing in the second build" % name)
            continue
        compared = subprocess.run(["compare", "-metric", "AE", os.path.join(folders[0], name), other, "null:"],
                                  capture_output=True, text=True)
        print("%-16s %s pixels differ" % (name, compared.stderr.strip()))


if __name__ == "__main__":
    main()
