#!/usr/bin/env python3
"""The About box in a real window under Xvfb with a window manager: opened through the menu's
mnemonics, its title, its size for the dialog font, its colours and pictures, the hand over
the whole link, a click on the link handing the address to the desktop's opener, the link from
the keyboard (Tab, then Enter or Space; Ctrl+C copies it), an opener that fails (a line on
standard error, the address on the clipboard), and the three ways (and only those) to close it,
over several openings in one run.

usage: about_box_window_test.py --program P --base-units B --cursor FILE --bitmaps FILE168 FILE170
       [--host] [--fonts]

--host: the program is the test's own plain window, which writes "SwapBuffers" for each
presentation the box asks for and "closed <result>" when the box ends.
--fonts: instead, the box's size, pictures and texts under each desktop font of a table (a
fontconfig configuration of the test's own that picks the face, and the X resource Xft.dpi),
one opening each: whatever the font's measures, both pictures show whole and no text covers
them.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from fontconfig import font_config, picked_face  # noqa: E402
from xdisplay import start_xvfb  # noqa: E402
from xfixes import Cursor  # noqa: E402

ADDRESS = "https://palmcrest.example.org/"
GREY = (192, 192, 192)
IDOK, IDCANCEL = 1, 2
# Controls of the box in dialog units: x, y, width, height.
LINK = (240, 85, 113, 20)
AUTHOR_LABEL = (231, 48, 88, 10)
TITLE_PICTURE = (233, 17, 73, 25)
ISLET_PICTURE = (7, 10, 217, 156)
BOX = (363, 175)
# The desktop fonts of --fonts: a name, the face fontconfig is to pick, the package that brings
# it, and Xft.dpi (None: the server's own).
FONTS = (
    ("DejaVu Sans", "DejaVu Sans", "fonts-dejavu-core", None),
    ("Nimbus Sans", "Nimbus Sans", "fonts-urw-base35", None),
    ("Liberation Sans", "Liberation Sans", "fonts-liberation", None),
    ("Liberation Sans Narrow", "Liberation Sans Narrow", "fonts-liberation", None),
    ("DejaVu Sans at 144 dpi", "DejaVu Sans", "fonts-dejavu-core", 144),
)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)
    print("ok: " + message)


def mul_div(value, numerator, denominator):
    """value * numerator / denominator rounded to the nearest integer, halves away from zero."""
    product = value * numerator
    sign = -1 if product < 0 else 1
    return sign * ((abs(product) + denominator // 2) // denominator)


class Units:
    def __init__(self, width, height):
        self.width, self.height = width, height

    def x(self, units):
        return mul_div(units, self.width, 4)

    def y(self, units):
        return mul_div(units, self.height, 8)

    def rect(self, r):
        left, top = self.x(r[0]), self.y(r[1])
        return left, top, left + self.x(r[2]), top + self.y(r[3])

    def holding(self, pictures):
        """The box's units: the font's, each grown until every picture's rectangle holds its
        bitmap ((rectangle, (width, height)) pairs)."""
        width, height = self.width, self.height
        for rect, (w, h) in pictures:
            while mul_div(rect[2], width, 4) < w:
                width += 1
            while mul_div(rect[3], height, 8) < h:
                height += 1
        return Units(width, height)


def read_dib(data):
    """Pixels of a headerless 8 or 24-bit bitmap, top row first, as rows of (r, g, b)."""
    size, width, height, _, bits, _, _, _, _, used, _ = struct.unpack_from("<IiiHHIIiiII", data, 0)
    palette = []
    if bits == 8:
        count = used or 256
        palette = [struct.unpack_from("<BBBB", data, size + 4 * i)[2::-1] for i in range(count)]
        start = size + 4 * count
    else:
        start = size + 4 * used
    row_bytes = (width * bits + 31) // 32 * 4
    rows = []
    for y in range(height):
        at = start + (height - 1 - y) * row_bytes
        if bits == 8:
            rows.append([tuple(palette[data[at + x]]) for x in range(width)])
        else:
            rows.append([tuple(data[at + 3 * x: at + 3 * x + 3][::-1]) for x in range(width)])
    return rows


def read_cursor(data):
    """(hot x, hot y, rows of opaque/colour) of a cursor file or a single cursor image."""
    reserved, kind = struct.unpack_from("<HH", data, 0)
    if reserved == 0 and kind == 2:
        hot_x, hot_y, _, offset = struct.unpack_from("<HHII", data, 10)
        image = data[offset:]
    else:
        hot_x, hot_y = struct.unpack_from("<HH", data, 0)
        image = data[4:]
    size, width, height2, _, bits, _, _, _, _, used, _ = struct.unpack_from("<IiiHHIIiiII", image, 0)
    assert bits == 1, "the hand is monochrome"
    height = height2 // 2
    palette = [struct.unpack_from("<BBBB", image, size + 4 * i)[2::-1] for i in range(used or 2)]
    colour_at = size + 4 * len(palette)
    row_bytes = (width + 31) // 32 * 4
    mask_at = colour_at + row_bytes * height
    rows = []
    for y in range(height):
        stored = height - 1 - y
        row = []
        for x in range(width):
            c = (image[colour_at + stored * row_bytes + x // 8] >> (7 - x % 8)) & 1
            m = (image[mask_at + stored * row_bytes + x // 8] >> (7 - x % 8)) & 1
            white = tuple(palette[c]) != (0, 0, 0)
            row.append((not m) or white)  # a set mask over black lets the screen through
        rows.append(row)
    return hot_x, hot_y, rows


class Pointer:
    """The pointer's current shape, read from the X server."""

    def __init__(self, display):
        try:
            self.cursor = Cursor(display)
        except RuntimeError:
            fail("cannot open the display for the pointer")

    def shape(self):
        hot_x, hot_y, pixels = self.cursor.image()
        return hot_x, hot_y, [[(pixel >> 24) & 0xFF > 127 for pixel in row] for row in pixels]


class Session:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.processes = []
        self.display = self.start_server()
        self.env = dict(os.environ, DISPLAY=self.display, GDK_BACKEND="x11", HOME=work,
                        XDG_CONFIG_HOME=os.path.join(work, "config"), ALSOFT_DRIVERS="null",
                        NO_AT_BRIDGE="1")
        self.start([shutil.which("openbox") or "openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_for(lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).find("window id") >= 0,
                      "the window manager to start")

    def start_server(self):
        server, display = start_xvfb("1024x768x24")
        self.processes.append(server)
        return display

    def start(self, command, env=None, **kwargs):
        process = subprocess.Popen(command, env=env or self.env, **kwargs)
        self.processes.insert(0, process)
        return process

    def run(self, command, env=None, stdin=None):
        return subprocess.run(command, env=env or self.env, capture_output=True, text=True, input=stdin).stdout

    def wait_for(self, condition, what, timeout=20.0):
        end = time.time() + timeout
        while time.time() < end:
            value = condition()
            if value:
                return value
            time.sleep(0.1)
        fail("timed out waiting for " + what)

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()


def clipboard(session):
    return session.run(["xclip", "-o", "-selection", "clipboard"]).strip()


def keyboard_and_failure(session, box, opened_lines, output, failing, link):
    """Tab gives the link the keyboard (drawn inverted: blue behind it), Enter and Space open it,
    Ctrl+C copies it; a failing opener is reported on standard error with the reason, and the
    address is put on the clipboard. Tab then gives the keyboard back to the box."""
    session.run(["xdotool", "windowactivate", "--sync", box])
    session.run(["xdotool", "key", "Tab"])
    time.sleep(0.3)
    session.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (link[2], link[3], link[0], link[1]),
                 "/tmp/link-%d.png" % os.getpid()])
    area = Image.open("/tmp/link-%d.png" % os.getpid()).convert("RGB")
    os.remove("/tmp/link-%d.png" % os.getpid())
    # Blue behind the letters, wherever the font puts them: a block the text's size, of which the
    # blue is most, where the letters' own strokes alone would be blue on grey.
    behind = [(x, y) for y in range(area.height) for x in range(area.width)
              if area.getpixel((x, y))[2] > 200 and area.getpixel((x, y))[0] < 80]
    block = 0
    if behind:
        xs, ys = [x for x, _ in behind], [y for _, y in behind]
        block = (max(xs) - min(xs) + 1) * (max(ys) - min(ys) + 1)
    check(behind and len(behind) > block // 2, "Tab gives the link the keyboard")
    for key in ("Return", "space"):
        count = len(opened_lines())
        session.run(["xdotool", "key", key])
        session.wait_for(lambda: len(opened_lines()) > count, "the opener after %s on the link" % key, timeout=10)
        check(opened_lines()[-1] == ADDRESS, "%s on the link opens %s" % (key, ADDRESS))
    session.run(["xdotool", "key", "ctrl+c"])
    session.wait_for(lambda: clipboard(session) == ADDRESS, "the address on the clipboard after Ctrl+C", timeout=5)
    check(True, "Ctrl+C on the link copies its address")

    session.run(["sh", "-c", "printf x | xclip -selection clipboard >/dev/null 2>&1"])
    open(failing, "w").close()
    session.run(["xdotool", "key", "Return"])
    said = session.wait_for(lambda: [line for line in output().splitlines() if "cannot open " + ADDRESS in line],
                            "a line on standard error about the failed opener", timeout=10)
    check("status 3" in said[-1] and "clipboard" in said[-1], "the line says why and where the address is: %r"
          % said[-1])
    session.wait_for(lambda: clipboard(session) == ADDRESS, "the address on the clipboard after the failure", timeout=5)
    check(True, "a failed opener leaves the address on the clipboard")
    os.remove(failing)
    check(about_window_of(session) is not None, "the box stays open after the failure")
    session.run(["xdotool", "key", "Tab"])  # the keyboard back to the box


def about_window_of(session):
    ids = session.run(["xdotool", "search", "--onlyvisible", "--name", "^About$"]).split()
    return ids[0] if ids else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--base-units", required=True)
    parser.add_argument("--cursor", required=True)
    parser.add_argument("--bitmaps", nargs=2, required=True)
    parser.add_argument("--host", action="store_true")
    parser.add_argument("--fonts", action="store_true")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="about_box_test_")
    session = Session(args, work)
    try:
        if args.fonts:
            for case in FONTS:
                font_case(session, args, work, *case)
        else:
            run_checks(session, args, work)
    finally:
        session.stop()
        artifacts = os.environ.get("PALMCREST_ARTIFACTS")
        if artifacts:
            os.makedirs(artifacts, exist_ok=True)
            shot = os.path.join(work, "about.png")
            if os.path.exists(shot):
                name = "about_box_over_%s.png" % os.path.basename(args.program)
                shutil.copy(shot, os.path.join(artifacts, name))
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")


def window_geometry(session, window):
    """The window's client area on the screen: x, y, width, height."""
    info = session.run(["xwininfo", "-id", window])
    values = {}
    for line in info.splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            if line.startswith(key + ":"):
                values[key] = int(line.split(":")[1])
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])


def font_units(session, args, env=None):
    units = Units(*map(int, session.run([args.base_units], env=env).split()))
    check(units.width > 0 and units.height > 0, "dialog base units %d x %d" % (units.width, units.height))
    return units


def check_box(session, args, box, font, shot_path):
    """The box as it shows: its size in dialog units, light grey, a dark text, the blue link,
    both pictures whole at their own size with nothing over them. Gives the box's client area
    (x, y, width, height), its units and the link's rectangle in the box."""
    pictures = []
    for (rect, path) in zip((TITLE_PICTURE, ISLET_PICTURE), args.bitmaps):
        with open(path, "rb") as f:
            pictures.append((rect, read_dib(f.read())))
    units = font.holding([(rect, (len(rows[0]), len(rows))) for rect, rows in pictures])
    if (units.width, units.height) != (font.width, font.height):
        print("the font's units %d x %d would cut a picture: the box's are %d x %d"
              % (font.width, font.height, units.width, units.height))
    x0, y0, width, height = window_geometry(session, box)
    check((width, height) == (units.x(BOX[0]), units.y(BOX[1])),
          "client area %d x %d pixels is 363 x 175 dialog units (expected %d x %d)"
          % (width, height, units.x(BOX[0]), units.y(BOX[1])))

    time.sleep(0.5)
    session.run(["import", "-window", "root", shot_path])
    shot = Image.open(shot_path).convert("RGB")

    def pixel(x, y):
        return shot.getpixel((x0 + x, y0 + y))

    check(pixel(2, 2) == GREY and pixel(width - 3, height - 3) == GREY, "the box is light grey")
    left, top, right, bottom = units.rect(AUTHOR_LABEL)
    label = [pixel(x, y) for y in range(top, bottom) for x in range(left, right)]
    check(GREY in label and any(max(p) < 100 for p in label), "a text is dark on light grey")

    link_rect = units.rect(LINK)
    left, top, right, bottom = link_rect
    link = [[pixel(x, y) for x in range(left, right)] for y in range(top, bottom)]
    blue = lambda p: p[2] > 200 and p[0] < 80 and p[1] < 80
    check(any(blue(p) for row in link for p in row), "the link is blue")
    check(all(p == GREY or blue(p) or (p[2] > p[0] and p[2] > p[1]) for row in link for p in row),
          "the link's area is light grey behind blue text")
    check(max(sum(1 for p in row if blue(p)) for row in link) > 60, "the link is underlined")

    for rect, rows in pictures:
        w, h = len(rows[0]), len(rows)
        px, py = units.x(rect[0]), units.y(rect[1])
        check(px + w <= width and py + h <= height,
              "picture at (%d, %d), %d x %d pixels, lies inside the box" % (rect[0], rect[1], w, h))
        # Every pixel: a row cut off at the box's edge, or a text over the picture, shows here.
        shown = shot.crop((x0 + px, y0 + py, x0 + px + w, y0 + py + h))
        expected = Image.new("RGB", (w, h))
        expected.putdata([p for row in rows for p in row])
        differing = [y for y in range(h)
                     if shown.crop((0, y, w, y + 1)).tobytes() != expected.crop((0, y, w, y + 1)).tobytes()]
        check(not differing, "picture at (%d, %d) shows its bitmap whole at its own size %d x %d%s"
              % (rect[0], rect[1], w, h,
                 " (rows %d to %d differ)" % (differing[0], differing[-1]) if differing else ""))
        check(pixel(px + w + 1, py + h // 2) == GREY, "and nothing beyond its size")
    return (x0, y0, width, height), units, link_rect


def font_case(session, args, work, name, face, package, dpi):
    """One opening of the box under a desktop font of the test's choosing."""
    print("-- %s" % name)
    folder = os.path.join(work, "fonts", name.replace(" ", "_"))
    config = font_config(folder, face)
    env = dict(session.env, FONTCONFIG_FILE=config)
    picked = picked_face(config)
    check(picked == face, "fontconfig picks %s for the desktop's sans serif (got %r; the package %s brings it)"
          % (face, picked, package))
    session.run(["xrdb", "-load", "-"], stdin="Xft.dpi: %d\n" % dpi if dpi else "")

    font = font_units(session, args, env)
    output = open(os.path.join(folder, "program.out"), "w+")
    program = session.start([args.program], env=env, stdout=output, stderr=subprocess.STDOUT)
    try:
        main_window = session.wait_for(lambda: [w for w in session.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name", "."]).split()
            if session.run(["xdotool", "getwindowname", w]).strip() not in ("", "About")], "the program's window")[0]
        session.run(["xdotool", "windowactivate", "--sync", main_window])
        session.run(["xdotool", "key", "alt+a"])
        time.sleep(0.4)
        session.run(["xdotool", "key", "a"])
        box = session.wait_for(lambda: about_window_of(session), "the About box")
        check_box(session, args, box, font, os.path.join(folder, "about.png"))
        session.run(["xdotool", "windowactivate", "--sync", box])
        session.run(["xdotool", "key", "Escape"])
        session.wait_for(lambda: about_window_of(session) is None, "the box to close")
    finally:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
    artifacts = os.environ.get("PALMCREST_ARTIFACTS")
    if artifacts:
        os.makedirs(artifacts, exist_ok=True)
        shutil.copy(os.path.join(folder, "about.png"),
                    os.path.join(artifacts, "about_box_font_%s.png" % name.replace(" ", "_")))


def run_checks(session, args, work):
    font = font_units(session, args)

    # The desktop's opener is a script of ours that writes down what it was given.
    opened = os.path.join(work, "opened.txt")
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    opener = os.path.join(bin_dir, "xdg-open")
    failing = os.path.join(work, "opener-fails")  # while it exists, the opener finds no browser
    with open(opener, "w") as f:
        f.write('#!/bin/sh\n[ -e "%s" ] && exit 3\nprintf "%%s\\n" "$#" "$@" >> "%s"\n' % (failing, opened))
    os.chmod(opener, 0o755)
    session.env["PATH"] = bin_dir + os.pathsep + session.env["PATH"]

    output = open(os.path.join(work, "program.out"), "w+")
    program = session.start([args.program], stdout=output, stderr=subprocess.STDOUT)

    def program_windows():
        ids = session.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name", "."]).split()
        return [w for w in ids if session.run(["xdotool", "getwindowname", w]).strip() not in ("", "About")]

    main_window = session.wait_for(program_windows, "the program's window")[0]
    pointer = Pointer(session.display)

    def about_window():
        ids = session.run(["xdotool", "search", "--onlyvisible", "--name", "^About$"]).split()
        return ids[0] if ids else None

    def host_output():
        output.flush()
        with open(output.name) as f:
            return f.read()

    def swaps():
        return host_output().count("SwapBuffers")

    def open_box(how):
        session.run(["xdotool", "windowactivate", "--sync", main_window])
        session.run(["xdotool", "key", "alt+a"])
        time.sleep(0.4)
        session.run(["xdotool", "key", "a"])
        box = session.wait_for(about_window, "the About box (%s)" % how)
        session.run(["xdotool", "windowactivate", "--sync", box])
        return box

    def closed_by(keys, what, result):
        ended = host_output().count("closed ")
        session.run(["xdotool", "key"] + keys)
        session.wait_for(lambda: about_window() is None, "the box to close on " + what)
        check(program.poll() is None, what + " closes the box and the program goes on")
        if args.host:
            session.wait_for(lambda: host_output().count("closed ") > ended, "the box's result")
            last = host_output().split("closed ")[-1].split()[0]
            check(last == str(result), "%s ends the box with %d (got %s)" % (what, result, last))

    # First opening: everything the box shows, the pointer, the link, and what does not close it.
    box = open_box("first opening")
    check(session.run(["xdotool", "getwindowname", box]).strip() == "About", "the box's title is \"About\"")
    (x0, y0, width, height), units, (left, top, right, bottom) = check_box(
        session, args, box, font, os.path.join(work, "about.png"))

    with open(args.cursor, "rb") as f:
        hand = read_cursor(f.read())
    session.run(["xdotool", "mousemove", str(x0 + units.x(20)), str(y0 + units.y(60))])  # over the islet
    time.sleep(0.3)
    check(pointer.shape() != hand, "over the picture the pointer is not the hand")
    # The link's bottom-right corner, where no letter is: the whole area counts.
    corner = (x0 + right - 3, y0 + bottom - 3)
    session.run(["xdotool", "mousemove", str(corner[0]), str(corner[1])])
    session.wait_for(lambda: pointer.shape() == hand, "the hand over the link", timeout=5)
    check(True, "over the link the pointer is the hand of cursor 142")

    session.run(["xdotool", "click", "1"])
    session.wait_for(lambda: os.path.exists(opened) and open(opened).read().strip(), "the opener to run", timeout=10)
    with open(opened) as f:
        lines = f.read().splitlines()
    check(lines == ["1", ADDRESS], "a click on the link's corner opens %s as one argument (got %r)" % (ADDRESS, lines))
    check(about_window() is not None, "the box stays open after the click")
    keyboard_and_failure(session, box, lambda: open(opened).read().splitlines(), host_output, failing,
                         (x0 + left, y0 + top, right - left, bottom - top))

    session.run(["xdotool", "mousemove", str(x0 + units.x(100)), str(y0 + units.y(80)), "click", "1"])
    session.run(["xdotool", "windowactivate", "--sync", box])
    session.run(["xdotool", "key", "x", "space", "Tab", "a", "BackSpace"])
    time.sleep(0.5)
    check(about_window() is not None, "clicks on the picture and other keys leave the box open")
    closed_by(["Escape"], "Escape", IDCANCEL)

    # Second opening: Enter.
    open_box("second opening")
    closed_by(["Return"], "Enter", IDOK)

    # Third opening: moves present the main window's buffers; the close button.
    box = open_box("third opening")
    if args.host:
        time.sleep(0.5)
        before = swaps()
        session.run(["xdotool", "windowmove", box, "40", "50"])
        session.wait_for(lambda: swaps() > before, "a presentation after a move", timeout=5)
        after_first = swaps()
        session.run(["xdotool", "windowmove", box, "90", "120"])
        session.wait_for(lambda: swaps() > after_first, "a presentation after a second move", timeout=5)
        time.sleep(0.5)
        settled = swaps()
        time.sleep(1.0)
        check(swaps() == settled, "each move presents the buffers; a box at rest presents nothing")
    closed_by(["alt+F4"], "the close button", IDCANCEL)

    # A fourth opening still works.
    open_box("fourth opening")
    closed_by(["Escape"], "Escape again", IDCANCEL)


if __name__ == "__main__":
    main()
