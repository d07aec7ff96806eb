#!/usr/bin/env python3
"""Draws the sample pictures of data fill (avatars, landscapes, products) as small PNG
files into resources/autofit/image. Plain Python: shapes on a pixel grid, written with zlib."""
import math
import os
import struct
import sys
import zlib

W, H = 240, 180


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def canvas(color):
    return [[color for _ in range(W)] for _ in range(H)]


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def circle(px, cx, cy, r, color):
    for y in range(max(0, int(cy - r)), min(H, int(cy + r) + 1)):
        for x in range(max(0, int(cx - r)), min(W, int(cx + r) + 1)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                px[y][x] = color


def rect(px, x0, y0, x1, y1, color):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            px[y][x] = color


def avatar(bg, skin, shirt, hair):
    px = canvas(bg)
    for y in range(H):
        for x in range(W):
            dx = (x - W / 2) / 70.0
            if y > 120 and dx * dx + ((y - 190) / 70.0) ** 2 <= 1:
                px[y][x] = shirt
    circle(px, W / 2, 78, 40, hair)
    circle(px, W / 2, 84, 36, skin)
    return px


def landscape(sky_top, sky_bottom, sun, hills, far):
    px = canvas(sky_top)
    for y in range(H):
        c = mix(sky_top, sky_bottom, y / H)
        for x in range(W):
            px[y][x] = c
    circle(px, 180, 45, 20, sun)
    for x in range(W):
        top_far = int(95 + 25 * math.sin(x / 23.0))
        top = int(125 + 18 * math.sin(x / 37.0 + 1.3))
        for y in range(top_far, H):
            px[y][x] = far
        for y in range(top, H):
            px[y][x] = hills
    return px


def product(bg, body, accent, shape):
    px = canvas(bg)
    rect(px, 40, 150, 200, 158, mix(bg, (0, 0, 0), 0.25))
    if shape == "box":
        rect(px, 70, 60, 170, 150, body)
        rect(px, 70, 60, 170, 75, accent)
    elif shape == "bottle":
        rect(px, 100, 40, 140, 55, accent)
        rect(px, 90, 55, 150, 150, body)
        rect(px, 90, 95, 150, 115, accent)
    else:
        circle(px, 120, 100, 48, body)
        circle(px, 120, 100, 20, accent)
    return px


def main(root):
    sets = {
        "people": [avatar((201, 226, 240), (240, 200, 170), (60, 110, 170), (70, 50, 40)),
                   avatar((240, 222, 200), (200, 150, 120), (170, 70, 70), (30, 30, 30)),
                   avatar((214, 236, 214), (230, 185, 150), (80, 140, 90), (150, 100, 50))],
        "people_e": [avatar((230, 216, 240), (250, 215, 190), (120, 80, 160), (200, 160, 90)),
                     avatar((245, 245, 220), (160, 110, 80), (40, 40, 40), (20, 20, 20))],
        "scenery": [landscape((90, 150, 220), (200, 225, 245), (255, 220, 90), (70, 130, 70), (120, 150, 170)),
                    landscape((250, 160, 100), (255, 220, 170), (255, 250, 200), (90, 70, 90), (150, 110, 120)),
                    landscape((30, 40, 90), (90, 90, 150), (240, 240, 220), (30, 50, 40), (60, 70, 100))],
        "scenery_e": [landscape((120, 200, 230), (230, 245, 250), (255, 255, 240), (210, 190, 130), (170, 200, 210))],
        "goods": [product((240, 240, 240), (210, 90, 60), (250, 200, 80), "box"),
                  product((230, 240, 250), (80, 160, 200), (240, 240, 240), "bottle"),
                  product((250, 240, 230), (90, 90, 90), (230, 60, 80), "disc")],
        "goods_e": [product((235, 250, 235), (120, 180, 90), (60, 90, 50), "box")],
    }
    for folder, pictures in sets.items():
        target = os.path.join(root, folder)
        os.makedirs(target, exist_ok=True)
        for i, px in enumerate(pictures, 1):
            png(os.path.join(target, "%s_%d.png" % (folder.split("_")[0], i + (10 if folder.endswith("_e") else 0))), px)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "autofit", "image"))
