#!/usr/bin/env python3
"""The main window on a display without a window manager: caption and class, the client area
under the menu bar, the loading screen, the first scene frame, F1, a refused full-screen switch (twice),
the check boxes of the menus, the frame loop's period, and Esc; then the start view and
mouse-look on a desktop scaled by 2; and on a scaled desktop whose screen leaves the window
narrower, under a window manager, the loading screen as a user sees it."""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import (TIMEOUT_SCALE, Program, XSession, capture, check,  # noqa: E402
                      differing_pixels, frame_intervals_ms, median, read_ppm, run, wait_for)

LOADING_BLUE = (12, 0, 234)


def loading_screen(program):
    width, height, pixel = read_ppm(program.snapshot)
    check((width, height) == (800, 600), "the loading frame is drawn at the nominal 800 x 600, not %dx%d"
          % (width, height))
    # The text starts 3 units left of the view axis, 8 units away, baseline on the axis: with a
    # 45-degree field of view that is about 164 pixels left of the centre, just above the middle.
    blue = white = other = 0
    for y in range(height // 2 - 24, height // 2 + 4):
        for x in range(200, 420):
            p = pixel(x, y)
            if p == (255, 255, 255):
                white += 1
            elif all(abs(a - b) <= 2 for a, b in zip(p, LOADING_BLUE)):
                blue += 1
            else:
                other += 1
    print("loading text region: %d blue, %d white, %d other pixels" % (blue, white, other))
    check(blue > 200, "no text pixels of colour %s where the text starts" % (LOADING_BLUE,))
    check(white > blue, "the text is not on a white background")
    # (The frame is drawn for 800 x 600 into a client area the menu bar has made lower, so its
    # top rows lie outside the window; the background is checked below them.)
    check(pixel(5, 100) == (255, 255, 255), "the loading frame's background is not white")


def first_scene_frame(session, program, canvas):
    """Without a window manager the client size is known before the context: the first scene
    frame must already fill it, as every frame after a resize to the same size does."""
    width, height, first = read_ppm(program.scene_snapshot)
    check((width, height) == (canvas["width"], canvas["height"]),
          "the first scene frame is drawn at %dx%d on a %dx%d client area"
          % (width, height, canvas["width"], canvas["height"]))
    later_picture = capture(session, canvas["id"], os.path.join(program.dir, "after-resize.ppm"))
    later = later_picture[2]
    # Only the sea's tide and the flying gulls move meanwhile.
    changed = differing_pixels(first, later, width, height)
    print("first scene frame against the frame after a resize: %d pixels differ" % changed)
    check(changed < width * height // 100, "the first scene frame differs from the view after a resize "
          "to the same size in %d pixels" % changed)
    return later_picture


def differing_from_doubled(large, small, width, height, step=2):
    """Pixels of the small picture (sampled every step) whose 2 x 2 block in the large one
    differs clearly from them; and how many were compared."""
    changed = 0
    count = 0
    for y in range(0, height, step):
        for x in range(0, width, step):
            block = [large(2 * x + dx, 2 * y + dy) for dx in (0, 1) for dy in (0, 1)]
            mean = [sum(p[i] for p in block) / 4 for i in range(3)]
            count += 1
            if sum(abs(a - b) for a, b in zip(mean, small(x, y))) > 60:
                changed += 1
    return changed, count


def scaled_desktop(scale_one_loading, scale_one_frame):
    """With GDK_SCALE=2 the window has twice the device pixels each way: the loading text and
    the picture fill the whole canvas and match the pictures at scale 1 (up to filtering), and
    mouse-look puts the pointer back on the canvas's centre in device pixels."""
    session = XSession(wm=False, screen="2560x1600x24")
    program = Program(session, "window-scale-2", snapshot=True, env={"GDK_SCALE": "2"})
    try:
        window = program.main_window()
        program.wait_frames(3)
        canvas = canvas_of(session, window)
        loading_width, loading_height, loading = read_ppm(program.snapshot)
        check((loading_width, loading_height) == (1600, 1200),
              "at scale 2 the loading frame is drawn at %dx%d, not 1600 x 1200" % (loading_width, loading_height))
        # Below the rows the menu bar hides (which hold no picture), as the scale-1 frame.
        _, _, small_loading = scale_one_loading
        shift = 2 * (600 - canvas["height"] // 2)
        changed, count = differing_from_doubled(lambda x, y: loading(x, y + shift),
                                                lambda x, y: small_loading(x, y + shift // 2), 800,
                                                600 - shift // 2, step=4)
        print("loading frame at scale 2 against scale 1: %d of %d pixels differ" % (changed, count))
        check(changed < count // 50, "the scaled loading text differs from the scale-1 one in %d of %d pixels"
              % (changed, count))
        width, height, small = scale_one_frame
        check((canvas["width"], canvas["height"]) == (2 * width, 2 * height),
              "at scale 2 the client area is %dx%d, not twice %dx%d"
              % (canvas["width"], canvas["height"], width, height))
        _, _, shown = capture(session, canvas["id"], os.path.join(program.dir, "start-view.ppm"))
        # Every quarter of the canvas shows the scene, not the black of an unused buffer.
        for qx, qy in ((0, 0), (1, 0), (0, 1), (1, 1)):
            samples = [shown(x, y) for y in range(qy * height, (qy + 1) * height, 8)
                       for x in range(qx * width, (qx + 1) * width, 8)]
            black = sum(1 for p in samples if sum(p) < 30)
            check(black < len(samples) // 20, "quarter %s of the scaled canvas is black in %d of %d samples"
                  % ((qx, qy), black, len(samples)))
        # The start view is the scale-1 view, twice the size: compare 2 x 2 blocks with its pixels.
        changed, count = differing_from_doubled(shown, small, width, height)
        print("scale 2 against scale 1: %d of %d pixels differ" % (changed, count))
        check(changed < count // 20, "the scaled start view differs from the scale-1 view in %d of %d pixels"
              % (changed, count))

        # Mouse-look re-centres the pointer on the canvas's centre, in device pixels.
        g = session.geometry(canvas["id"])
        centre = (g["x"] + g["width"] // 2, g["y"] + g["height"] // 2)
        session.x("xdotool", "mousemove", "--sync", str(centre[0] + 40), str(centre[1]), check_rc=True)
        session.x("xdotool", "mousedown", "1", check_rc=True)
        program.wait_frames(3)

        def pointer():
            out = session.x("xdotool", "getmouselocation")
            return tuple(int(v.split(":")[1]) for v in out.split()[:2])
        at = pointer()
        session.x("xdotool", "mouseup", "1", check_rc=True)
        check(at == centre, "mouse-look put the pointer at %s, not on the canvas's centre %s" % (at, centre))
        check(program.process.poll() is None, "the program stopped at scale 2")
    finally:
        program.stop()
        session.close()


def text_box(pixel, width, height, top_cut=0):
    """The loading text's bounding box as shares of the canvas (left, right, top, bottom) and
    its pixel count; top_cut: rows of the picture above the canvas."""
    xs, ys, count = [], [], 0
    for y in range(top_cut, height):
        for x in range(0, width):
            if all(abs(a - b) <= 2 for a, b in zip(pixel(x, y), LOADING_BLUE)):
                xs.append(x)
                ys.append(y - top_cut)
                count += 1
    check(count > 0, "no loading text at all")
    shown_height = height - top_cut
    return (min(xs) / width, (max(xs) + 1) / width, min(ys) / shown_height, (max(ys) + 1) / shown_height), count


def scaled_small_screen(scale_one_loading, scale_one_canvas_height):
    """GDK_SCALE=2 on a 1280 x 1024 screen: openbox keeps the window on the screen, narrower than
    1600 device pixels. The loading text stands where it stands at scale 1, relative to the
    canvas, and whole; the menu bar is painted while the data loads (the frame probe holds the
    program once the loading picture is presented)."""
    session = XSession(wm=True, screen="1280x1024x24")
    program = Program(session, "window-scale-2-small-screen", snapshot=True,
                      env={"GDK_SCALE": "2", "PALMCREST_FRAME_PAUSE": "1:%d" % int(3000 * TIMEOUT_SCALE)})
    try:
        window = program.main_window()
        wait_for(lambda: len(program.swaps()) >= 1, 15, "the loading picture")
        canvas = canvas_of(session, window)
        width, height, shown = capture(session, window, os.path.join(program.dir, "while-loading.ppm"))
        check(len(program.swaps()) == 1, "the loading took less than the probe's hold")
        bar = [shown(x, y) for y in range(2, canvas["y"] - 2) for x in range(0, width, 2)]
        light = sum(1 for p in bar if min(p) > 180)
        dark = sum(1 for p in bar if max(p) < 100)
        print("menu bar while loading: %d light, %d dark of %d samples" % (light, dark, len(bar)))
        check(light > len(bar) // 2 and dark > 20, "the menu bar is not painted while the data loads")

        program.wait_frames(3)
        loading_width, loading_height, loading = read_ppm(program.snapshot)
        canvas = canvas_of(session, window)
        print("scale 2 on a small screen: canvas %dx%d, loading picture %dx%d" % (
            canvas["width"], canvas["height"], loading_width, loading_height))
        check(loading_width == canvas["width"], "the loading picture is %d pixels wide on a canvas of %d"
              % (loading_width, canvas["width"]))
        expected, expected_count = text_box(scale_one_loading[2], scale_one_loading[0], scale_one_loading[1],
                                            scale_one_loading[1] - scale_one_canvas_height)
        got, count = text_box(loading, loading_width, loading_height, loading_height - canvas["height"])
        print("loading text at scale 1: %s, here: %s (shares of the canvas)" % (
            ["%.3f" % v for v in expected], ["%.3f" % v for v in got]))
        check(all(abs(a - b) < 0.02 for a, b in zip(expected[:2], got[:2])),
              "the loading text stands at %s of the canvas's width, not %s" % (got[:2], expected[:2]))
        check(all(abs(a - b) < 0.06 for a, b in zip(expected[2:], got[2:])),
              "the loading text stands at %s of the canvas's height, not %s" % (got[2:], expected[2:]))
        scale = loading_width / scale_one_loading[0]
        check(count > 0.75 * expected_count * scale * scale, "the loading text is cut: %d pixels, not about %d"
              % (count, expected_count * scale * scale))
    finally:
        program.stop()
        session.close()


def check_still(program, when):
    time.sleep(0.3)
    before = len(program.swaps())
    time.sleep(0.5)
    check(len(program.swaps()) == before, "frames were rendered " + when)


def canvas_of(session, window):
    kids = [c for c in session.children(window) if c["width"] > 100]
    check(len(kids) == 1, "expected one drawing area in the window, found %s" % kids)
    return kids[0]


def top_level_windows(session):
    out = session.x("xwininfo", "-root", "-children")
    return {int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")}


def open_popup(session, window, keys):
    """Opens a menu from the keyboard; its pop-up window and a function giving its pixels."""
    before = top_level_windows(session)
    session.key(window, keys)
    popup = wait_for(lambda: next((w for w in top_level_windows(session) - before
                                   if session.geometry(w)["viewable"]), 0), 5, "the pop-up of " + keys)
    time.sleep(0.3)  # drawn
    g = session.geometry(popup)
    shot = subprocess.run(["import", "-window", str(popup), "-depth", "8", "rgb:-"], env=session.env,
                          capture_output=True, timeout=30).stdout
    check(len(shot) == g["width"] * g["height"] * 3, "no picture of the pop-up of " + keys)
    return g, lambda x, y: shot[(y * g["width"] + x) * 3:(y * g["width"] + x) * 3 + 3]


def check_boxes(session, window):
    """Which items of a pop-up are drawn with a check box: the pixels left of each label are the
    row's background unless a box (marked or not) is drawn there."""
    def boxed(keys, items):
        g, pixel = open_popup(session, window, keys)
        rows = []
        for i in range(items):
            middle = int((i + 0.5) * g["height"] / items)
            background = pixel(1, middle)
            rows.append(any(pixel(x, y) != background for x in range(3, 21) for y in range(middle - 4, middle + 5)))
        session.x("xdotool", "key", "Escape")  # closes the menu, not the program
        time.sleep(0.3)
        return rows
    screen = boxed("alt+s", 4)  # Maximized, Normal, Full Screen, Hide Menu
    about = boxed("alt+a", 1)
    print("check boxes: Screen mode %s, About %s" % (screen, about))
    check(screen[1] and screen[2], "no check box found beside Normal and Full Screen: %s" % screen)
    check(not screen[3], "Hide Menu is drawn with a check box")
    check(not about[0], "About is drawn with a check box")


def test():
    session = XSession(wm=False)
    program = Program(session, "window", snapshot=True)
    try:
        window = program.main_window()
        name = session.x("xprop", "-id", str(window), "WM_NAME", "WM_CLASS")
        check('WM_NAME(STRING) = "Palmcrest"' in name or 'WM_NAME(UTF8_STRING) = "Palmcrest"' in name,
              "caption is not Palmcrest: " + name)
        check(', "Palmcrest"' in name, "X11 class is not Palmcrest: " + name)

        program.wait_frames(3)
        loading_screen(program)

        outer = session.geometry(window)
        canvas = wait_for(lambda: (lambda c: c if c["height"] < 600 else None)(canvas_of(session, window)), 5,
                          "the menu bar to take its height")
        menu_height = 600 - canvas["height"]
        print("window %dx%d, client %dx%d at y=%d (menu bar %d px)" % (
            outer["width"], outer["height"], canvas["width"], canvas["height"], canvas["y"], menu_height))
        check((outer["width"], outer["height"]) == (800, 600), "window is not 800 x 600: %s" % outer)
        check(canvas["width"] == 800 and 10 <= menu_height <= 60 and canvas["y"] == menu_height,
              "client area is not 800 x 600 less the menu bar: %s" % canvas)

        # The profile names the window class for the next start.
        with open(os.path.join(program.config, "palmcrest.ini")) as f:
            check("mcClsName=Palmcrest" in f.read().replace(" ", ""), "profile does not hold the class name")

        session.key(window, "F1")
        wait_for(lambda: canvas_of(session, window)["height"] == 600, 5, "F1 to hide the menu bar")
        session.key(window, "F1")
        wait_for(lambda: canvas_of(session, window)["height"] == 600 - menu_height, 5, "F1 to bring it back")
        check(session.geometry(window)["height"] == 600, "F1 changed the window's height")
        program.wait_frames(3)
        start_view = first_scene_frame(session, program, canvas_of(session, window))
        scale_one_canvas_height = canvas_of(session, window)["height"]

        # Xvfb offers one display mode: the switch is refused and the program goes on.
        session.key(window, "alt+Return")
        program.wait_stderr("Error: Display Mode Not Compatible in method: CMainWin::SetFullScreen line: 299")
        program.message_box()
        check_still(program, "while the message box is open")
        program.dismiss_box()
        program.wait_frames(10)
        kept = session.geometry(window)
        check((kept["x"], kept["y"], kept["width"], kept["height"]) == (outer["x"], outer["y"], 800, 600),
              "the refused switch should leave the window where it was (%s): %s" % (outer, kept))

        # An open menu is a modal loop too: the picture stands still until it closes.
        check_boxes(session, window)
        session.key(window, "alt+r")
        check_still(program, "while a menu is open")
        session.x("xdotool", "key", "Escape")  # closes the menu, not the program
        program.wait_frames(5)
        check(program.process.poll() is None, "Esc in an open menu closed the program")

        # The frame loop's period, read from the process (recorded, not judged).
        start = len(program.swaps())
        program.wait_frames(60)
        intervals = frame_intervals_ms(program.swaps()[start:])
        print("frame interval over %d frames: median %.2f ms, mean %.2f ms, min %.2f ms, max %.2f ms" % (
            len(intervals), median(intervals), statistics.mean(intervals), min(intervals), max(intervals)))

        # Alt+Enter again tries the switch again.
        reported = program.stderr().count("Display Mode Not Compatible")
        session.key(window, "alt+Return")
        wait_for(lambda: program.stderr().count("Display Mode Not Compatible") > reported, 5, "the second refusal")
        program.dismiss_box()
        check(session.geometry(window)["x"] == outer["x"], "the second refusal moved the window")

        session.key(window, "Escape")
        rc = program.wait_exit()
        check(rc == 0, "Esc should end the program with status 0, got %d" % rc)
    finally:
        program.stop()
        session.close()
    scaled_desktop(read_ppm(program.snapshot), start_view)
    scaled_small_screen(read_ppm(program.snapshot), scale_one_canvas_height)


if __name__ == "__main__":
    run(test)
