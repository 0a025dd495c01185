#!/usr/bin/python3
"""The real program under Xvfb: the start view shows the sea, the first palm with its shadow and,
once the view is turned towards it, the raft with its flag, each where the scene's geometry puts
it; in wireframe mode the shadows are outlines, not filled. The screenshots are kept."""

import os
import sys
import time

import numpy
from PIL import Image

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from view_model import View, flattened, tilted, turned  # noqa: E402
from start_view_session import Session  # noqa: E402

EYE = (0.0, 47.0, 0.0)
TARGET = (1.0, 47.0, 1.0)
LIGHT = (1000.0, 1000.0, 1000.0)
SETTLE = 0.6  # seconds for the frames after a command to reach the screen

# The first palm: its upright picture and the ground its shadow falls on.
PALM_FOOT = (50.0, 29.4, 50.0)
PALM_SIZE = (20.0, 30.0)
PALM_PLANE = ((50, 31.8, 50), (30, 35.4, 50), (30, 35.4, 80))
RAFT = (10.0, 35.0, 100.0)
RAFT_TILT = 6.0

failures = []


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message)
    if not condition:
        failures.append(message)


def region(pixels, box):
    left, top, right, bottom = box
    return pixels[top:bottom, left:right].astype(int)


def darker_count(shown, hidden, box, factor=0.9):
    """Pixels of the box that are clearly darker with the element shown than without it."""
    a = region(shown, box).sum(axis=2)
    b = region(hidden, box).sum(axis=2)
    return int(((a < b * factor) & (b > 60)).sum())


def changed_count(first, second, box, threshold=40):
    return int((abs(region(first, box) - region(second, box)).sum(axis=2) > threshold).sum())


def main():
    binary = os.environ["PALMCREST_BIN"]
    artifacts = os.path.join(os.environ.get("PALMCREST_ARTIFACTS", "."), "scene_render")
    os.makedirs(artifacts, exist_ok=True)
    session = Session()
    try:
        session.start_program(binary)
        time.sleep(2.0)
        x, y, width, height = session.canvas()

        def shot(name):
            path = os.path.join(artifacts, name + ".png")
            session.screenshot(path)
            picture = Image.open(path).convert("RGB").crop((x, y, x + width, y + height))
            picture.save(path)
            return numpy.asarray(picture)

        view = View(EYE, TARGET, width, height)
        start = shot("start_view")
        session.keys("alt+r", "p")
        time.sleep(SETTLE)
        no_palms = shot("start_view_without_palms")
        session.keys("alt+r", "p")

        # The sea fills the band below the horizon on both sides of the palm.
        horizon = int(view.pixel((2000, 17, 2000))[1])
        for box in ((0, horizon + 10, 220, horizon + 60), (440, horizon + 10, width, horizon + 60)):
            band = region(start, box)
            blue = (band[:, :, 2] > band[:, :, 0] + 60) & (band[:, :, 2] > band[:, :, 1] + 20)
            check(blue.mean() > 0.9, f"sea below the horizon in {box}: {blue.mean():.2f} blue")

        # The first palm's picture: its two crossed quads.
        fx, fy, fz = PALM_FOOT
        w, h = PALM_SIZE
        quads = [(fx, fy, fz), (fx + w, fy, fz), (fx + w, fy + h, fz), (fx, fy + h, fz),
                 (fx + w / 2, fy, fz + w / 2), (fx + w / 2, fy + h, fz - w / 2)]
        palm_box = view.box(quads)
        palm = region(start, palm_box)
        green = (palm[:, :, 1] > palm[:, :, 0] + 20) & (palm[:, :, 1] > palm[:, :, 2] + 20)
        changed = changed_count(start, no_palms, palm_box)
        check(changed > 2000, f"palm in {palm_box}: {changed} pixels go when the palms are hidden")
        check(green.sum() > 1500, f"palm in {palm_box}: {int(green.sum())} green pixels")

        # Its shadow: the first quad flattened onto its ground, translucent black.
        corners = [(fx, fy, fz), (fx + w, fy, fz), (fx + w, fy + h, fz), (fx, fy + h, fz)]
        shadow_box = view.box([flattened(c, PALM_PLANE, LIGHT) for c in corners])
        darkened = darker_count(start, no_palms, shadow_box)
        check(darkened > 300, f"palm shadow in {shadow_box}: {darkened} pixels darker with the palms")
        a = region(start, shadow_box).sum(axis=2)
        b = region(no_palms, shadow_box).sum(axis=2)
        mask = (a < b * 0.9) & (b > 60)
        if mask.any():
            ratio = float(numpy.median(a[mask] / b[mask]))
            check(0.55 < ratio < 0.85, f"palm shadow keeps {ratio:.2f} of the light (30 % black)")
        # Below the far edge of the sea, which the tide moves between the two pictures: towards the
        # right border that edge is the sea's nearer +x side and lies some 10 rows under the horizon.
        away = (560, horizon + 20, width, horizon + 60)
        check(changed_count(start, no_palms, away) < 40, f"hiding the palms leaves {away} alone")

        # Wireframe: the same palm shadow is no longer filled.
        session.keys("alt+e", "w")
        time.sleep(SETTLE)
        wire = shot("wireframe")
        session.keys("alt+r", "p")
        time.sleep(SETTLE)
        wire_no_palms = shot("wireframe_without_palms")
        session.keys("alt+r", "p")
        wire_darkened = darker_count(wire, wire_no_palms, shadow_box)
        check(wire_darkened * 5 < darkened,
              f"wireframe palm shadow: {wire_darkened} darker pixels against {darkened} filled")
        crate_box = view.box([(63, 26.4, 63), (67, 30.4, 67), (63, 30.4, 67), (67, 26.4, 63)], margin=4)
        session.keys("alt+r", "c")
        time.sleep(SETTLE)
        wire_no_crates = shot("wireframe_without_crates")
        session.keys("alt+r", "c")
        outline = changed_count(wire, wire_no_crates, crate_box)
        check(outline > 20, f"wireframe crate outlines in {crate_box}: {outline} pixels")
        session.keys("alt+e", "s")

        # Turn right by 0.6 radians with mouse look, which moves the cursor back to the centre.
        session.focus()
        session.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))
        session.run("xdotool", "mousedown", "1")
        time.sleep(0.3)
        cx, cy = (int(v.split(":")[1]) for v in session.run("xdotool", "getmouselocation").split()[:2])
        first = ((cx - (x + width // 2)) / 1000.0, (cy - (y + height // 2)) / 1000.0)
        session.run("xdotool", "mousemove", str(cx + 600), str(cy))
        time.sleep(0.3)
        session.run("xdotool", "mouseup", "1")
        time.sleep(SETTLE)
        target = turned(EYE, TARGET, -first[0] + 0.6)
        target = (target[0], target[1] + 2 * first[1], target[2])
        turned_view = View(EYE, target, width, height)
        raft = shot("raft_view")
        session.keys("alt+r", "r")
        time.sleep(SETTLE)
        no_raft = shot("raft_view_without_raft")
        session.keys("alt+r", "r")

        px, py, pz = RAFT
        deck = [tilted((px + dx, py, pz + dz), RAFT_TILT) for dx in (-12, 12) for dz in (-10, 10)]
        mast = [tilted((px, py, pz - 3), RAFT_TILT), tilted((px, py + 19, pz - 3), RAFT_TILT)]
        raft_box = turned_view.box(deck + mast, margin=12)
        changed = changed_count(raft, no_raft, raft_box)
        # The raft's shadow goes with it: its points are flattened along the light, (1, 1, 1),
        # onto the ground at the deck's foot.
        ground = 24.8
        shadow = [(p[0] - (p[1] - ground), ground, p[2] - (p[1] - ground)) for p in deck + mast]
        raft_and_shadow = turned_view.box(deck + mast + shadow, margin=12)
        # Below the horizon (whose edge moves with the tide) little else changes: only the gulls
        # and the shore move between the two pictures.
        below = (0, turned_view.box([(2000, 17, 2000)])[1] + 8, width, height)
        outside = changed_count(raft, no_raft, below) - changed_count(raft, no_raft, raft_and_shadow)
        check(changed > 1500, f"raft in {raft_box}: {changed} pixels go when the raft is hidden")
        check(outside < changed / 4, f"hiding the raft changes {outside} pixels elsewhere below the horizon")
        flag_box = turned_view.box([tilted((px, py + 19 + dy, pz - 7.7 + dz), RAFT_TILT)
                                    for dy in (-4.5, 0) for dz in (-4.5, 4.5)], margin=8)
        flag = region(raft, flag_box)
        red = (flag[:, :, 0] > 140) & (flag[:, :, 1] < 80) & (flag[:, :, 2] < 80)
        check(red.sum() > 40, f"red flag in {flag_box}: {int(red.sum())} pixels")
        check(session.program.poll() is None, "the program is still running")
    finally:
        session.close()
    print(f"screenshots in {artifacts}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
