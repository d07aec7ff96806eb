#!/usr/bin/env python3
"""Draws the simple built-in pictures of the component catalogue (thumbnails, skins,
assets, shared skin pieces) and the named editor pictures, and writes their .qrc.

Run from the repository root: python3 resources/pictures/make_pictures.py
It reads resources/components/ComsModel.json for the names and stretch rectangles."""
import json, os, struct, zlib, hashlib, re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "pictures")

class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]
    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)
    def fill(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y * self.w + x] = list(c)
    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1):
            self.set(x, y0, c); self.set(x, y1 - 1, c)
        for y in range(y0, y1):
            self.set(x0, y, c); self.set(x1 - 1, y, c)
    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy: err += dy; x0 += sx
            if e2 <= dx: err += dx; y0 += sy
    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)
    def png(self):
        raw = b"".join(b"\x00" + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p) for y in range(self.h))
        def chunk(t, d):
            return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

GREY, DARK, WHITE, LIGHT, ACCENT = (102, 102, 102, 255), (68, 68, 68, 255), (255, 255, 255, 255), (230, 230, 230, 255), (65, 199, 214, 255)

def key_of(path):
    k = path.replace("//", "_").replace("\\\\", "_")
    return re.sub(r"[ ()\\/]", "_", k)

def glyph(c, seed):
    """A small distinct mark per name, so pictures can be told apart."""
    h = hashlib.md5(seed.encode()).digest()
    w, ht = c.w, c.h
    kind = h[0] % 4
    if kind == 0:
        c.disc(w // 2, ht // 2, max(1, min(w, ht) // 4), DARK)
    elif kind == 1:
        c.frame(w // 4, ht // 4, w - w // 4, ht - ht // 4, DARK)
    elif kind == 2:
        c.line(w // 4, ht - ht // 4, w - w // 4, ht // 4, DARK)
        c.line(w // 4, ht // 4, w - w // 4, ht - ht // 4, DARK)
    else:
        for i in range(3):
            y = ht // 4 + i * max(1, ht // 6)
            c.line(w // 4, y, w - w // 4, y, DARK)

def thumb(type_id):
    c = Canvas(48, 48)
    c.fill(4, 8, 44, 40, WHITE)
    c.frame(4, 8, 44, 40, GREY)
    glyph(c, type_id)
    return c

# Pictures whose pixel size the kinds depend on (created sizes, stretch columns, ratio
# heights, screen rectangles), drawn as plain outlines of their own.
SIZED = {"iphoneKeyboard_portrait_letter": (342, 240), "iphoneKeyboard_portrait_number": (342, 240),
         "iphoneKeyboard_portrait_symbol": (342, 240), "iphoneKeyboard_landscape_letter": (522, 178),
         "iphoneKeyboard_landscape_number": (522, 178), "iphoneKeyboard_landscape_symbol": (522, 178),
         "StatusBar(IOS)": (340, 20), "StatusBar(Android)": (340, 20), "statusbar(ios)": (340, 20),
         "statusbar(android)": (340, 20), "ios_selected_thumb": (18, 9), "HLine_1": (80, 1),
         "ipad": (537, 702), "TabletPC": (537, 702), "iphone": (400, 702), "phone": (400, 702)}

def sized(name, l, t, r, b):
    w, h = SIZED[name]
    c = Canvas(w, h)
    if name.startswith("iphoneKeyboard"):
        c.fill(0, 0, w, h, LIGHT)
        rows = 4
        kh = (h - 10) // rows
        for row in range(rows):
            keys = 10 if row < 3 else 3
            kw = (w - 4) // keys
            for k in range(keys):
                x0, y0 = 2 + k * kw + 2, 5 + row * kh + 2
                c.fill(x0, y0, x0 + kw - 4, y0 + kh - 4, WHITE)
                c.frame(x0, y0, x0 + kw - 4, y0 + kh - 4, GREY)
    elif name.lower().startswith("statusbar"):
        for i in range(4):  # signal bars at the left
            c.fill(6 + i * 5, 14 - i * 3, 9 + i * 5, 17, DARK)
        c.frame(w - 34, 5, w - 10, 15, DARK)  # battery at the right
        c.fill(w - 32, 7, w - 16, 13, DARK)
    elif name == "ios_selected_thumb":
        for y in range(h):
            c.fill(y, y, w - y, y + 1, DARK)
    elif name == "HLine_1":
        c.fill(0, 0, w, h, GREY)
    else:  # a device: rounded body, the screen hole at its rectangle, a button below it
        c.fill(2, 2, w - 2, h - 2, LIGHT)
        c.frame(0, 0, w, h, GREY)
        c.fill(l, t, r, b, (0, 0, 0, 0))  # the screen shows what lies behind it
        c.frame(l - 1, t - 1, r + 1, b + 1, GREY)
        c.disc(w // 2, (b + h) // 2, 18, WHITE)
        c.frame(w // 2 - 18, (b + h) // 2 - 18, w // 2 + 19, (b + h) // 2 + 19, GREY)
    return c

def skin(name, l, t, r, b, mw, mh, is_bg):
    if name in SIZED:
        return sized(name, l, t, r, b)
    if r or b:
        w, h = r + max(l, 4), b + max(t, 4)
    elif is_bg and mw and mh:
        w, h = mw, mh
    else:
        w, h = 24, 24
    c = Canvas(w, h, WHITE if is_bg else (0, 0, 0, 0))
    if is_bg or r or b:
        c.frame(0, 0, w, h, GREY)
        if r > l and b > t:
            c.frame(l, t, r, b, LIGHT)
    glyph(c, name)
    return c

def main():
    models = json.load(open(os.path.join(ROOT, "components", "ComsModel.json")))["comModels"]
    files = {}  # resource key -> (relative file, canvas)
    for m in models:
        tid = m["ID"]
        files[key_of("thumbs/wireframe/" + tid.lower())] = thumb(tid)
        for el in m.get("wireframe", []):
            for field in ("bg", "source"):
                if el.get(field):
                    name = os.path.splitext(el[field])[0]
                    files[key_of("components/wireframe/" + name)] = skin(
                        name, el.get("left", 0), el.get("top", 0), el.get("right", 0), el.get("bottom", 0),
                        m.get("measureWidth"), m.get("measureHeight"), field == "bg")
    commons = {"separator": (8, 10), "CheckMark": (48, 48), "Dot": (26, 26), "HLine_1": (80, 1), "VLine_1": (1, 80)}
    for name, (w, h) in commons.items():
        c = Canvas(w, h)
        if name in ("HLine_1", "VLine_1", "separator"):
            c.fill(0, 0, w, h, GREY) if name != "separator" else c.line(w // 2, 0, w // 2, h - 1, GREY)
        elif name == "Dot":
            c.disc(w // 2, h // 2, w // 2 - 1, GREY)
        else:
            c.line(8, 24, 20, 36, DARK); c.line(20, 36, 40, 12, DARK)
        files[key_of("components/wireframe/commons/" + name)] = c
    # Named editor pictures (markers, text style icons, sync state).
    named = ["linkFlag", "linkedSource", "entryFlag", "remarkFlag", "bold_d", "italics_d", "underLine_d", "deleteLine_d",
             "textAlignLeft_d", "textalignCenter_d", "textAlignRight_d", "textAlignTop_d", "textalignMiddle_d",
             "textAlignBottom_d", "sync_state_none", "sync_state_except"]
    for name in named:
        c = Canvas(16, 16)
        if name.endswith("Flag") or name == "linkedSource":
            c.disc(8, 8, 7, ACCENT if name != "remarkFlag" else (255, 204, 0, 255))
        elif name.startswith("sync_state"):
            c.disc(8, 8, 6, ACCENT if name.endswith("none") else (237, 85, 85, 255))
        else:
            glyph(c, name)
        files[key_of("Resource/images/" + name)] = c
    written = []
    for key, c in sorted(files.items()):
        rel = "pictures/" + key + ".png"
        open(os.path.join(ROOT, rel), "wb").write(c.png())
        written.append((key, rel))
    with open(os.path.join(ROOT, "components_pictures.qrc"), "w") as f:
        f.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
        for key, rel in written:
            f.write("  <file alias=\"%s\">%s</file>\n" % (key, rel))
        f.write("</qresource>\n</RCC>\n")
    print(len(written), "pictures")

main()
