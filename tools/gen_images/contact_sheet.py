#!/usr/bin/python3
"""Contact sheet of every generated picture, for judging them by eye.

Reads the committed files under resources/ (or another folder given with --resources) and
writes one PNG: the palms and the flag over sky blue and over a checkerboard (alpha shown
as it cuts out at 0.5), the sea, the crate, the ground with the heightmap and its tidal band,
the five sky faces, a panorama of the sky box seen from the camera's start (so seams show),
the About pictures, the cursor and the icons.

Usage: contact_sheet.py [--resources DIR] [OUTPUT.png]
(the default output is build/test-artifacts/contact_sheet.png; the test asset_images_contact_sheet
writes it into the build's test-artifacts folder)
Needs Debian's python3-pil and python3-numpy (run with /usr/bin/python3).
"""
import argparse
import math
import os
import struct
import sys

import numpy as np
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def read_dib(path):
    data = open(path, "rb").read()
    width, height, _planes, bits = struct.unpack("<iiHH", data[4:16])
    pixels = data[40:]
    if bits == 24:
        stride = (width * 3 + 3) // 4 * 4
        return Image.frombuffer("RGB", (width, height), pixels, "raw", "BGR", stride, -1).copy()
    palette = pixels[:1024]
    stride = (width + 3) // 4 * 4
    index = Image.frombuffer("L", (width, height), pixels[1024:], "raw", "L", stride, -1).copy()
    rgb = [palette[i * 4 + 2 - c] for i in range(256) for c in range(3)]
    index = index.convert("P")
    index.putpalette(rgb)
    return index.convert("RGB")


def read_tga(path):
    data = open(path, "rb").read()
    width, height = struct.unpack("<HH", data[12:16])
    return Image.frombuffer("RGBA", (width, height), data[18:18 + width * height * 4], "raw", "BGRA", 0, -1).copy()


def read_cursor(path):
    data = open(path, "rb").read()
    hx, hy = struct.unpack("<HH", data[:4])
    width, height2 = struct.unpack("<ii", data[8:16])
    height = height2 // 2
    row = (width + 31) // 32 * 4
    pixels = data[4 + 40 + 8:]
    colour, andmask = pixels[:row * height], pixels[row * height:2 * row * height]
    img = Image.new("RGB", (width, height), (150, 190, 230))
    for y in range(height):
        stored = height - 1 - y
        for x in range(width):
            bit = 0x80 >> (x % 8)
            if not andmask[stored * row + x // 8] & bit:
                white = colour[stored * row + x // 8] & bit
                img.putpixel((x, y), (255, 255, 255) if white else (0, 0, 0))
    img.putpixel((hx, hy), (255, 0, 0))
    return img


def over(image, background):
    base = Image.new("RGBA", image.size, background)
    cut = image.copy()
    alpha = cut.getchannel("A").point(lambda a: 255 if a > 127 else 0)
    cut.putalpha(alpha)
    return Image.alpha_composite(base, cut).convert("RGB")


def checker(size, cell=8):
    img = Image.new("RGBA", size, (200, 200, 200, 255))
    draw = ImageDraw.Draw(img)
    for y in range(0, size[1], cell):
        for x in range(0, size[0], cell):
            if (x // cell + y // cell) % 2:
                draw.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(120, 120, 120, 255))
    return img


# The sky box's faces as the scene lays them out: bitmap id, the axis it is fixed on, and for
# the two free axes which texture coordinate grows with them.
LO, HI = (-2000.0, -1790.0, -2000.0), (2000.0, 2210.0, 2000.0)
FACES = {
    105: ("y", HI[1], ("x", -1), ("z", -1)),  # top: s grows toward -x, t toward -z
    104: ("z", LO[2], ("x", +1), ("y", +1)),
    108: ("z", HI[2], ("x", -1), ("y", +1)),
    109: ("x", LO[0], ("z", -1), ("y", +1)),
    110: ("x", HI[0], ("z", +1), ("y", +1)),
}
AXIS = {"x": 0, "y": 1, "z": 2}


def sky_panorama(faces, eye=(0.0, 47.0, 0.0), width=1024, height=320, low=-20.0, high=90.0):
    az = np.linspace(-math.pi, math.pi, width, endpoint=False)
    el = np.radians(np.linspace(high, low, height))
    az, el = np.meshgrid(az, el)
    d = np.stack([np.cos(el) * np.cos(az), np.sin(el), np.cos(el) * np.sin(az)], axis=-1)
    return sky_panorama_dirs(faces, d, eye)


def sky_panorama_dirs(faces, d, eye):
    arrays = {k: np.asarray(v, dtype=np.uint8) for k, v in faces.items()}
    height, width = d.shape[:2]
    out = np.zeros((height, width, 3), dtype=np.uint8)
    best = np.full((height, width), np.inf)
    for fid, (axis, value, (sa, sdir), (ta, tdir)) in FACES.items():
        a = AXIS[axis]
        with np.errstate(divide="ignore", invalid="ignore"):
            dist = (value - eye[a]) / d[..., a]
        ok = (dist > 0) & (dist < best)
        p = np.array(eye) + d * dist[..., None]
        si, ti = AXIS[sa], AXIS[ta]
        s = (p[..., si] - LO[si]) / (HI[si] - LO[si])
        t = (p[..., ti] - LO[ti]) / (HI[ti] - LO[ti])
        if sdir < 0:
            s = 1 - s
        if tdir < 0:
            t = 1 - t
        ok &= (s >= 0) & (s <= 1) & (t >= 0) & (t <= 1)
        img = arrays[fid]
        h, w = img.shape[:2]
        px = np.clip((s * (w - 1)).round().astype(int), 0, w - 1)
        py = np.clip(((1 - t) * (h - 1)).round().astype(int), 0, h - 1)
        out[ok] = img[py[ok], px[ok]]
        best = np.where(ok, dist, best)
    return Image.fromarray(out)


def drawn_heights(heights, x, z):
    """The ground as the terrain strip draws it (every 8th sample, cells split on the diagonal)."""
    u = np.clip(x + 228, 0, 455.999)
    v = np.clip(z + 228, 0, 455.999)
    c = np.minimum((u // 8).astype(int), 56) * 8
    r = np.minimum((v // 8).astype(int), 56) * 8
    fu, fv = (u - c) / 8, (v - r) / 8
    fold = lambda i: np.where(i >= 456, i - 8, i)
    h = lambda cc, rr: heights[fold(rr), fold(cc)]
    h00, h10, h01, h11 = h(c, r), h(c + 8, r), h(c, r + 8), h(c + 8, r + 8)
    return np.where(fu >= fv, h00 + fu * (h10 - h00) + fv * (h11 - h10), h00 + fv * (h01 - h00) + fu * (h11 - h01))


def start_view(raw, ground, sea, faces, palms, width=480, height=360, sea_level=18.0):
    """The scene from the camera's start: eye (0, 47, 0) looking along +x+z, 45 degrees high."""
    heights = np.frombuffer(raw, dtype=np.uint8).reshape(456, 456).astype(float)
    eye = np.array([0.0, 47.0, 0.0])
    forward = np.array([1.0, 0.0, 1.0]) / math.sqrt(2)
    right = np.array([-1.0, 0.0, 1.0]) / math.sqrt(2)
    up = np.array([0.0, 1.0, 0.0])
    half = math.tan(math.radians(22.5))
    xs = (np.arange(width) + 0.5) / width * 2 - 1
    ys = 1 - (np.arange(height) + 0.5) / height * 2
    xs, ys = np.meshgrid(xs * half * width / height, ys * half)
    d = forward + xs[..., None] * right + ys[..., None] * up
    d /= np.linalg.norm(d, axis=-1, keepdims=True)
    image = np.asarray(sky_panorama_dirs(faces, d, eye)).astype(float)
    # Sea: the quad at the tide's level, its texture stretched over 4000 x 4000.
    seaarr = np.asarray(sea).astype(float)
    with np.errstate(divide="ignore", invalid="ignore"):
        tsea = (sea_level - eye[1]) / d[..., 1]
    hit_sea = (tsea > 0) & np.isfinite(tsea)
    best = np.where(hit_sea, tsea, np.inf)
    p = eye + d * np.where(hit_sea, tsea, 0)[..., None]
    s = np.clip(1 - (p[..., 0] + 2000) / 4000, 0, 1)
    t = np.clip(1 - (p[..., 2] + 2000) / 4000, 0, 1)
    sx = (s * 255).astype(int)
    sy = ((1 - t) * 255).astype(int)
    image = np.where(hit_sea[..., None] & (best < np.inf)[..., None], seaarr[sy, sx], image)
    # Terrain: march each ray until it passes under the drawn ground.
    garr = np.asarray(ground).astype(float)
    hit_t = np.full(d.shape[:2], np.inf)
    # Half-unit steps near the eye, coarser far away where a unit is under a pixel.
    steps = np.concatenate([np.arange(0.5, 120, 0.5), np.arange(120, 700, 1.0)])
    for tt in steps:
        q = eye + d * tt
        inside = (np.abs(q[..., 0]) < 228) & (np.abs(q[..., 2]) < 228)
        below = inside & (q[..., 1] <= drawn_heights(heights, q[..., 0], q[..., 2])) & ~np.isfinite(hit_t)
        hit_t = np.where(below, tt, hit_t)
    land = np.isfinite(hit_t) & (hit_t < best)
    q = eye + d * np.where(land, hit_t, 0)[..., None]
    gx = np.clip(((q[..., 0] + 228) / 456 * 400).astype(int), 0, 399)
    gy = np.clip(((q[..., 2] + 228) / 456 * 320).astype(int), 0, 319)
    image = np.where(land[..., None], garr[gy, gx], image)
    best = np.where(land, hit_t, best)
    # Palms: the two crossed pictures of each, cut out at alpha 0.5.
    for (px, py, pz), picture in palms:
        arr = np.asarray(picture).astype(float)
        for plane_axis, at, lo, hi, flip in ((2, pz, px, px + 20, False), (0, px + 10, pz - 10, pz + 10, True)):
            with np.errstate(divide="ignore", invalid="ignore"):
                tq = (at - eye[plane_axis]) / d[..., plane_axis]
            q = eye + d * np.where(np.isfinite(tq), tq, 0)[..., None]
            along = q[..., 0] if plane_axis == 2 else q[..., 2]
            u = (along - lo) / (hi - lo)
            if flip:
                u = 1 - u
            v = (q[..., 1] - py) / 30
            ok = np.isfinite(tq) & (tq > 0) & (tq < best) & (u >= 0) & (u < 1) & (v >= 0) & (v < 1)
            ix = np.clip((u * 128).astype(int), 0, 127)
            iy = np.clip(((1 - v) * 128).astype(int), 0, 127)
            texel = arr[iy, ix]
            ok &= texel[..., 3] > 127
            image = np.where(ok[..., None], texel[..., :3], image)
            best = np.where(ok, tq, best)
    return Image.fromarray(image.clip(0, 255).astype(np.uint8))


def terrain_view(raw, ground):
    heights = np.frombuffer(raw, dtype=np.uint8).reshape(456, 456).astype(float)
    grey = Image.fromarray((heights * 6.5).clip(0, 255).astype(np.uint8)).convert("RGB")
    arr = np.asarray(grey).copy()
    band = (heights >= 15.5) & (heights <= 20.5)
    arr[band] = (arr[band] * 0.4 + np.array([0, 90, 200]) * 0.6).astype(np.uint8)
    for col, row in ((233, 222), (228, 228)):
        arr[row, col] = (255, 0, 0)
    g = ground.resize((456, 456))
    blend = Image.blend(g, Image.fromarray(arr), 0.35)
    return Image.fromarray(arr), blend


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--resources", default=os.path.join(ROOT, "resources"))
    parser.add_argument("output", nargs="?", default=None)
    args = parser.parse_args()
    out = args.output or os.path.join(ROOT, "build", "test-artifacts", "contact_sheet.png")
    img = os.path.join(args.resources, "images")

    tiles = []  # (label, image)
    sky_blue = (120, 170, 225, 255)
    for name, label in (("palm_round.tga", "TGA 102 palm"), ("palm_bowed.tga", "TGA 121 palm"), ("flag.tga", "TGA 122 flag")):
        pic = read_tga(os.path.join(img, name))
        scale = 2
        big = pic.resize((pic.width * scale, pic.height * scale), Image.NEAREST)
        tiles.append((label + " / sky", over(big, sky_blue)))
        tiles.append((label + " / alpha", Image.alpha_composite(checker(big.size), big.point(lambda v: v)).convert("RGB")))
    for name, label in (("sea.dib", "114 sea"), ("crate.dib", "120 crate")):
        tiles.append((label, read_dib(os.path.join(img, name))))
    ground = read_dib(os.path.join(img, "ground.dib"))
    tiles.append(("113 ground", ground))
    heights, blend = terrain_view(open(os.path.join(img, "terrain.raw"), "rb").read(), ground)
    tiles.append(("112 heights, tidal band blue", heights))
    tiles.append(("113 over 112 (same orientation)", blend))
    faces = {}
    for fid, name in ((105, "sky_top.dib"), (104, "sky_minus_z.dib"), (108, "sky_plus_z.dib"),
                      (109, "sky_minus_x.dib"), (110, "sky_plus_x.dib")):
        faces[fid] = read_dib(os.path.join(img, name))
        tiles.append((f"{fid} sky", faces[fid].resize((255, 255))))
    ui = os.path.join(args.resources, "images")
    tiles.append(("168 title x3", read_dib(os.path.join(ui, "title.dib")).resize((330, 120), Image.NEAREST)))
    tiles.append(("170 islet", read_dib(os.path.join(ui, "islet.dib"))))
    tiles.append(("142 cursor x4", read_cursor(os.path.join(ui, "hand.cursor")).resize((128, 128), Image.NEAREST)))
    for size in (48, 256):
        icon = Image.open(os.path.join(args.resources, "icons", f"palmcrest-{size}.png")).convert("RGBA")
        tiles.append((f"icon {size}", Image.alpha_composite(checker(icon.size), icon).convert("RGB")))

    pano = sky_panorama(faces)
    round_palm = read_tga(os.path.join(img, "palm_round.tga"))
    bowed_palm = read_tga(os.path.join(img, "palm_bowed.tga"))
    view = start_view(open(os.path.join(img, "terrain.raw"), "rb").read(), ground,
                      read_dib(os.path.join(img, "sea.dib")), faces,
                      [((50, 29.4, 50), bowed_palm), ((0, 37.5, 0), round_palm), ((-30, 33.4, 45), round_palm)])
    tiles.append(("start view: terrain, sea, sky, palms (no lighting)", view))
    # Lay the tiles out in rows, the panorama across the bottom.
    width = 1400
    x = y = 10
    row_h = 0
    placed = []
    for label, tile in tiles:
        if x + tile.width > width - 10:
            x = 10
            y += row_h + 28
            row_h = 0
        placed.append((label, tile, x, y))
        x += tile.width + 14
        row_h = max(row_h, tile.height)
    y += row_h + 28
    sheet = Image.new("RGB", (width, y + pano.height + 40), (48, 48, 52))
    draw = ImageDraw.Draw(sheet)
    for label, tile, tx, ty in placed:
        sheet.paste(tile, (tx, ty + 14))
        draw.text((tx, ty), label, fill=(235, 235, 235))
    draw.text((10, y), "sky box panorama from the camera start: azimuth -180..180 (-x, -z, +x, +z, -x), elevation -20..90",
              fill=(235, 235, 235))
    sheet.paste(pano, (10, y + 14))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    sheet.save(out)
    print(out)


if __name__ == "__main__":
    sys.exit(main())
