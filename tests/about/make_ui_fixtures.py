#!/usr/bin/env python3
"""Writes stand-in About box resources for test builds: an 8-bit title picture (BITMAP 168),
a 24-bit photograph-sized picture (BITMAP 170) and a 32 x 32 monochrome hand cursor file
(CURSOR 142, hot spot at the top-left pixel), with a manifest naming them."""

import os
import struct
import sys


def info_header(width, height, bits, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 2835, 2835, colours, 0)


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def title_bitmap():
    width, height = 110, 40
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in [(192, 192, 192), (220, 0, 0)] + [(0, 0, 0)] * 254)
    rows = []
    for y in range(height - 1, -1, -1):  # bottom row first
        rows.append(padded(bytes(1 if 8 <= y < 32 and (x // 6) % 2 == 0 and 5 <= x < 105 else 0 for x in range(width))))
    return info_header(width, height, 8, 256) + palette + b"".join(rows)


def islet_bitmap():
    width, height = 326, 253
    rows = []
    for y in range(height - 1, -1, -1):
        sky = y < 120
        row = bytearray()
        for x in range(width):
            b, g, r = (235, 170, 90) if sky else (200, 200, 40)
            row += bytes((b, g, (r + x) % 256))
        rows.append(padded(bytes(row)))
    return info_header(width, height, 24, 0) + b"".join(rows)


def hand_cursor():
    size = 32
    # Opaque where the hand is: a finger from the top-left pixel down, then a palm.
    def inside(x, y):
        return (x < 4 and y < 14) or (x < 14 and 14 <= y < 26)
    def outline(x, y):
        return inside(x, y) and not (inside(x - 1, y) and inside(x + 1, y) and inside(x, y - 1) and inside(x, y + 1))
    colour_rows, mask_rows = [], []
    for y in range(size - 1, -1, -1):
        colour = mask = 0
        for x in range(size):
            colour = (colour << 1) | (1 if inside(x, y) and not outline(x, y) else 0)  # white inside
            mask = (mask << 1) | (0 if inside(x, y) else 1)
        colour_rows.append(struct.pack(">I", colour))
        mask_rows.append(struct.pack(">I", mask))
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    image = info_header(size, size * 2, 1, 2) + palette + b"".join(colour_rows) + b"".join(mask_rows)
    directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", size, size, 2, 0, 0, 0, len(image), 22)
    return directory + image


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {"title_168.dib": title_bitmap(), "islet_170.dib": islet_bitmap(), "hand_142.cur": hand_cursor()}
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "ui_fixture.manifest"), "w") as f:
        f.write("BITMAP 168 title_168.dib kPictureTitle\nBITMAP 170 islet_170.dib kPictureIslet\n"
                "CURSOR 142 hand_142.cur kCursorHand\n")


if __name__ == "__main__":
    main()
