#!/usr/bin/env python3
"""What a desktop user sees under a window manager without a compositor (openbox alone): the
program's icon on its windows, boxes whose frame offers move and close only, and a picture that
stays whole while the frame loop waits: no menu left painted over it, a canvas that shows the
picture again after a restore and at its new size after a resize behind the About box, and no
outline of a closed box behind the next one."""

import os
import re
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from fontconfig import font_config, picked_face  # noqa: E402
from xsession import BIN, Program, XSession, capture, check, read_ppm, run, wait_for  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CAPTION = os.path.basename(BIN)


def png_rgba(path):
    """(width, height, RGBA bytes) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    at, chunks, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    check(depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format in " + path)
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(chunks)
    stride = width * channels
    out, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = line
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            out += px if channels == 4 else px + b"\xff"
    return width, height, bytes(out)


# GTK 3 puts a window's icons in one property of at most this many values, in the order they were
# given, and stops at the first that does not fit.
ICON_PROPERTY_VALUES = 262144


def program_icons():
    """The program's icons as the resource list names them, in id order, as many as fit in the
    window property: {size: RGBA bytes}."""
    manifest = os.path.join(ROOT, "resources", "ui.manifest")
    listed = []
    for line in open(manifest):
        m = re.match(r"ICON\s+(\d+)\s+(\S+)", line)
        if m:
            listed.append((int(m.group(1)), os.path.join(os.path.dirname(manifest), m.group(2))))
    check(listed, "no ICON in " + manifest)
    icons, values = {}, 0
    for _, path in sorted(listed):
        width, height, pixels = png_rgba(path)
        values += 2 + width * height
        if values > ICON_PROPERTY_VALUES:
            break
        icons[(width, height)] = pixels
    return icons


def window_icons(session, window):
    """_NET_WM_ICON of the window: {(width, height): RGBA bytes}."""
    out = session.x("xprop", "-len", "67108864", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+", "_NET_WM_ICON")
    values = [int(v) for v in re.findall(r"\d+", out.partition("=")[2])]
    icons, at = {}, 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        argb = values[at + 2:at + 2 + width * height]
        icons[(width, height)] = b"".join(struct.pack("BBBB", (p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24)
                                          for p in argb)
        at += 2 + width * height
    return icons


def check_icons(session, window, what, expected):
    shown = window_icons(session, window)
    print("%s: icons %s" % (what, sorted(shown)))
    for size, pixels in expected.items():
        check(size in shown, "%s has no %dx%d icon (has %s)" % (what, size[0], size[1], sorted(shown)))
        got = shown[size]
        # Fully transparent pixels may lose their colour on the way; the rest must be the same.
        wrong = sum(1 for i in range(0, len(pixels), 4)
                    if pixels[i + 3] != 0 and (abs(pixels[i + 3] - got[i + 3]) > 1 or
                                               any(abs(pixels[i + k] - got[i + k]) > 2 for k in range(3))))
        check(wrong == 0, "%s: the %dx%d icon differs from the program's in %d pixels" % (what, size[0], size[1], wrong))


def allowed_actions(session, window):
    out = session.x("xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS")
    return set(re.findall(r"_NET_WM_ACTION_(\w+)", out))


MWM_FUNCTIONS, MWM_DECORATIONS = 1, 2
MWM_FUNC_MOVE, MWM_FUNC_CLOSE = 4, 32
MWM_ALL, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 1, 32, 64


def check_box_frame(session, window, what):
    """A box asks the window manager for a frame that moves and closes it, without minimise and
    maximise buttons (openbox keeps its buttons whatever a window asks: there the hints are all
    a test can see), and is not offered a maximise that would do nothing."""
    def hints():
        out = session.x("xprop", "-id", str(window), "_MOTIF_WM_HINTS")
        values = [int(v, 16) for v in re.findall(r"0x[0-9a-f]+", out)]
        return values if len(values) >= 3 else None
    try:
        flags, functions, decorations = wait_for(hints, 3, "the frame hints of " + what)[:3]
    except Exception:
        raise type(sys.exc_info()[1])("%s asks nothing of the window manager's frame" % what)
    print("%s: frame hints flags %#x functions %#x decorations %#x" % (what, flags, functions, decorations))
    check(flags & MWM_FUNCTIONS and functions == MWM_FUNC_MOVE | MWM_FUNC_CLOSE,
          "%s should offer move and close only (functions %#x)" % (what, functions))
    check(flags & MWM_DECORATIONS and not decorations & (MWM_ALL | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE),
          "%s should have no minimise or maximise button (decorations %#x)" % (what, decorations))
    actions = allowed_actions(session, window)
    check(not actions & {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"}, "%s is offered %s" % (what, sorted(actions)))


def top_level_windows(session):
    out = session.x("xwininfo", "-root", "-children")
    return {int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")}


def root_picture(session, name, program):
    return capture(session, "root", os.path.join(program.dir, name + ".ppm"))


def differing(first, second, rect, threshold=60, step=2):
    """Share of pixels in rect (x, y, w, h) whose colours differ by more than the threshold."""
    x0, y0, w, h = rect
    changed = total = 0
    for y in range(y0, y0 + h, step):
        for x in range(x0, x0 + w, step):
            total += 1
            if sum(abs(a - b) for a, b in zip(first(x, y), second(x, y))) > threshold:
                changed += 1
    return changed / max(total, 1)


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def rect_of(g, margin=0):
    return (g["x"] - margin, g["y"] - margin, g["width"] + 2 * margin, g["height"] + 2 * margin)


def canvas_of(session, window):
    kids = [c for c in session.children(window) if c["width"] > 100]
    check(len(kids) == 1, "expected one drawing area in the window, found %s" % kids)
    return kids[0]["id"]


def ghost_menus(session, program, window):
    """Sliding across the menu bar opens six pop-ups in turn: once the last is open, where the
    earlier ones were the picture shows again."""
    before = root_picture(session, "menus-before", program)[2]
    known = top_level_windows(session)
    popups = []

    def new_popup():
        for w in top_level_windows(session) - known:
            g = session.geometry(w)
            if g["viewable"] and g["width"] > 20:
                return w, g
        return None
    session.key(window, "alt+r")
    for step in range(6):
        w, g = wait_for(new_popup, 5, "pop-up %d" % (step + 1))
        known.add(w)
        popups.append(rect_of(g))
        if step < 5:
            session.x("xdotool", "key", "Right")
    time.sleep(0.5)  # the last pop-up drawn
    after = root_picture(session, "menus-after", program)[2]
    session.x("xdotool", "key", "Escape")
    last = popups[-1]
    for i, rect in enumerate(popups[:-1]):
        if overlaps(rect, last):
            continue
        share = differing(before, after, rect)
        print("pop-up %d's place after it closed: %.0f%% of the pixels differ from the picture" % (i + 1, share * 100))
        check(share < 0.2, "pop-up %d is still painted over the picture (%.0f%% of its place differs)"
              % (i + 1, share * 100))


def behind_about_box(session, program, window):
    """With the About box open: minimised (openbox hides the main window too) and the main window
    restored, the canvas shows the picture, not black; resized, the picture fills the new size."""
    session.key(window, "alt+a", "a")
    about = wait_for(lambda: next(iter(program.windows("About")), 0), 10, "the About box")
    check_box_frame(session, about, "the About box")
    check_icons(session, about, "the About box", program_icons())

    session.x("xdotool", "windowminimize", "--sync", str(about), check_rc=True)
    wait_for(lambda: not session.geometry(window)["viewable"], 5, "the main window to be hidden with the box")
    session.x("wmctrl", "-i", "-a", hex(window), check_rc=True)
    wait_for(lambda: session.geometry(window)["viewable"], 5, "the main window to come back")
    time.sleep(0.7)
    canvas = canvas_of(session, window)
    g = session.geometry(canvas)
    shown = capture(session, canvas, os.path.join(program.dir, "restored-behind-about.ppm"))[2]
    # openbox brings the box back with its owner; a capture of the canvas has no pixels where
    # the box lies over it.
    box = session.geometry(about)
    box_in_canvas = (box["x"] - g["x"] - 10, box["y"] - g["y"] - 40, box["width"] + 20, box["height"] + 50)
    outside = [(x, y) for y in range(0, g["height"], 3) for x in range(0, g["width"], 3)
               if not (box["viewable"] and overlaps((x, y, 1, 1), box_in_canvas))]
    black = sum(1 for x, y in outside if sum(shown(x, y)) < 30) / max(len(outside), 1)
    print("restored behind the About box: %.0f%% black" % (black * 100))
    check(black < 0.1, "the restored canvas is black in %.0f%% of its pixels" % (black * 100))

    if not session.geometry(about)["viewable"]:
        session.x("wmctrl", "-i", "-a", hex(about))
        wait_for(lambda: session.geometry(about)["viewable"], 5, "the About box to come back")
    session.x("xdotool", "windowsize", "--sync", str(window), "1000", "750", check_rc=True)
    wait_for(lambda: session.geometry(canvas)["width"] == 1000, 5, "the canvas to grow")
    time.sleep(0.7)
    g = session.geometry(canvas)
    box = session.geometry(about)
    shown = capture(session, canvas, os.path.join(program.dir, "resized-behind-about.ppm"))[2]
    # The strip the old picture did not cover, right of x = 800, where the box is not.
    strip = (820, 0, g["width"] - 820, g["height"])
    box_in_canvas = (box["x"] - g["x"] - 10, box["y"] - g["y"] - 40, box["width"] + 20, box["height"] + 50)
    rows = [y for y in range(0, g["height"], 3)
            if not overlaps((strip[0], y, strip[2], 1), box_in_canvas)]
    check(len(rows) > 20, "the About box covers the whole new strip: %s" % (box_in_canvas,))
    white = sum(1 for y in rows for x in range(strip[0], g["width"], 3) if shown(x, y) == (255, 255, 255))
    total = sum(1 for y in rows for x in range(strip[0], g["width"], 3))
    colours = {shown(x, y) for y in rows for x in range(strip[0], g["width"], 3)}
    print("resized behind the About box: new strip %.0f%% white, %d colours" % (100 * white / total, len(colours)))
    check(white < total // 10 and len(colours) > 50, "the canvas's new strip shows no picture "
          "(%d of %d samples white, %d colours)" % (white, total, len(colours)))
    session.key(about, "Escape")
    wait_for(lambda: not program.windows("About"), 5, "the About box to close")


def running(session):
    program = Program(session, "desktop")
    try:
        window = program.main_window()
        program.wait_frames(5)
        icons = program_icons()
        check_icons(session, window, "the main window", icons)

        # A box while running: the refused full-screen switch (Xvfb has one display mode).
        session.key(window, "alt+Return")
        box = program.message_box()
        check_box_frame(session, box, "a message box")
        check_icons(session, box, "a message box", icons)
        program.dismiss_box()  # the refused switch leaves the window as it was
        program.wait_frames(5)

        ghost_menus(session, program, window)
        program.wait_frames(5)
        behind_about_box(session, program, window)
        program.escape_ends(window)
    finally:
        program.stop()


def framed(session, window):
    """The window's rectangle on the screen with the window manager's frame around it."""
    g = session.geometry(window)
    extents = [int(v) for v in re.findall(r"\d+", session.x("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
                                                   .partition("=")[2])] or [0, 0, 0, 0]
    left, right, top, bottom = extents[:4]
    return (g["x"] - left, g["y"] - top, g["width"] + left + right, g["height"] + top + bottom)


def no_outline_between_boxes(session):
    """No sound device: the first box closes, the second opens; nothing of the first (its frame
    outside the second's) is left on the canvas, which shows one colour around the second."""
    conf = os.path.join(session.tmp, "alsoft.conf")
    open(conf, "w").close()
    # The boxes' sizes follow the font: in DejaVu Sans the first box is the taller, so part of its
    # place shows around the second (in Nimbus Sans the second would cover it whole).
    fonts = font_config(os.path.join(session.tmp, "fonts"), "DejaVu Sans")
    check(picked_face(fonts) == "DejaVu Sans", "fontconfig picks DejaVu Sans (package fonts-dejavu-core)")
    program = Program(session, "desktop-two-boxes",
                      env={"ALSOFT_DRIVERS": "wave", "ALSOFT_CONF": conf, "FONTCONFIG_FILE": fonts})
    try:
        window = program.main_window()
        first = framed(session, program.message_box())
        program.dismiss_box()
        second = framed(session, program.message_box())
        time.sleep(0.7)
        canvas = session.geometry(canvas_of(session, window))
        shown = root_picture(session, "second-box", program)[2]
        ground = shown(canvas["x"] + 4, canvas["y"] + canvas["height"] - 4)
        odd = total = 0
        for y in range(first[1], first[1] + first[3]):
            for x in range(first[0], first[0] + first[2]):
                if overlaps((x, y, 1, 1), second) or not overlaps((x, y, 1, 1), rect_of(canvas)):
                    continue
                total += 1
                odd += 1 if sum(abs(a - b) for a, b in zip(shown(x, y), ground)) > 30 else 0
        print("around the second box: %d of %d pixels of the first box's place differ from the canvas" % (odd, total))
        check(total > 0, "the second box covers the first one's place entirely")
        check(odd <= total // 200, "the first box's outline stays on the canvas: %d of %d pixels" % (odd, total))
        program.dismiss_box()
        check(program.wait_exit() == 1, "a failed start-up should end with status 1")
    finally:
        program.stop()


def test():
    session = XSession(wm=True)
    try:
        running(session)
        no_outline_between_boxes(session)
    finally:
        session.close()


if __name__ == "__main__":
    run(test)
