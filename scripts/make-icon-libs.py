#!/usr/bin/python3
"""Builds the built-in icon libraries from free icon fonts packaged in Debian.

Each source font is renamed (OFL fonts must not keep their reserved names) into
<out>/fonts/<family>.ttf, and each library becomes <out>/icons/svg/<family>.wfi2: one SVG
drawing per glyph, named by its character code, and an "index.xml" that groups the glyphs
by keyword rules on their names. The classic bitmap libraries <out>/icons/wireframe/
{free,charge}.wfi2 hold the same kind of glyphs drawn as 48 x 48 PNG pictures.

Usage: make-icon-libs.py <out folder>
"""
import io
import os
import re
import struct
import sys
import zipfile
import zlib

from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.ttLib import TTFont

SOURCES = {
    "fa": ("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf",
           "/usr/share/fonts-font-awesome/css/font-awesome.css", "fa-"),
    "fork": ("/usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf",
             "/usr/share/fonts-fork-awesome/css/fork-awesome.css", "fa-"),
    "material": ("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
                 "/usr/share/fonts-material-design-icons-iconfont/css/material-design-icons.css", ""),
    "mdi": ("/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf",
            "/usr/share/fonts-materialdesignicons-webfont/css/materialdesignicons.css", "mdi-"),
    "elusive": ("/usr/share/fonts/truetype/elusive-icons/elusiveicons-webfont.ttf",
                "/usr/share/fonts-elusive-icons/css/elusive-icons.css", "el-"),
}

# Slices of the large font: each becomes a library of its own, under its own family.
SLICES = {
    "tvIcoFont": ("arrow-", "chevron-"),
    "TvIonicons": ("file", "folder", "account"),
    "tvFontCustom": ("format-", "numeric"),
}

# Library family <- (source, glyph filter).
LIBRARIES = [
    ("tvFontAwesome", "fa", None),
    ("tvFreeIcon", "fork", None),
    ("tviconfontA", "material", None),
    ("tvIcoMoonFree", "elusive", None),
    ("tvIcoFont", "mdi", SLICES["tvIcoFont"]),
    ("TvIonicons", "mdi", SLICES["TvIonicons"]),
    ("tvFontCustom", "mdi", SLICES["tvFontCustom"]),
    ("tviconfontB", "mdi", "rest"),
]

GROUPS = [
    ("Symbol", 0, "IconTagSymbol"), ("Direction/Arrow", 5, "IconTagDirection_Arrow"),
    ("People/Body", 3, "IconTagPeople_Body"), ("Life", 2, "IconTagLife"), ("Edit", 4, "IconTagEdit"),
    ("Office", 3, "IconTagOffice"), ("Sport", 1, "IconTagSport"), ("Shape", 5, "IconTagShape"),
    ("Gesture", 5, "IconTagGesture"), ("Business", 3, "IconTagBusiness"), ("Nature", 2, "IconTagNature"),
    ("Computer/Hardware", 4, "IconTagComputer_Hardware"), ("Multi-media", 4, "IconTagMulti_media"),
    ("Network/App", 3, "IconTagNetwork_App"), ("Logo", 4, "IconTagLogo"), ("File", 4, "IconTagFile"),
    ("Emotion", 5, "IconTagEmotion"), ("Number", 6, "IconTagNumber"), ("Letter", 6, "IconTagLetter"),
]

# First matching rule wins; words are matched against the name's parts.
RULES = [
    ("Direction/Arrow", ("arrow", "chevron", "caret", "angle", "direction", "navigation", "expand", "collapse")),
    ("Gesture", ("hand", "gesture", "thumbs", "pointer", "touch")),
    ("People/Body", ("user", "person", "people", "account", "male", "female", "child", "face", "eye", "group")),
    ("File", ("file", "folder", "document", "archive", "clipboard")),
    ("Logo", ("facebook", "twitter", "google", "github", "apple", "android", "windows", "linux", "youtube",
              "linkedin", "instagram", "reddit", "skype", "slack", "dropbox", "amazon", "paypal", "brand")),
    ("Number", ("numeric", "number", "one", "two", "three", "zero", "percent")),
    ("Edit", ("edit", "pencil", "pen", "format", "text", "font", "bold", "italic", "cut", "copy", "paste", "undo",
              "redo", "align", "indent", "eraser", "brush")),
    ("Multi-media", ("play", "pause", "stop", "music", "video", "camera", "image", "photo", "volume", "film",
                     "headphones", "microphone", "speaker", "media")),
    ("Computer/Hardware", ("desktop", "laptop", "mobile", "phone", "tablet", "keyboard", "mouse", "print",
                           "printer", "server", "database", "hdd", "memory", "usb", "battery", "tv", "monitor")),
    ("Network/App", ("wifi", "signal", "cloud", "download", "upload", "link", "share", "rss", "globe", "web",
                     "bluetooth", "network", "sync", "refresh")),
    ("Office", ("calendar", "envelope", "email", "mail", "book", "briefcase", "clock", "calculator", "inbox",
                "archive", "paperclip", "bookmark", "tag", "table", "chart")),
    ("Business", ("money", "credit", "cart", "shopping", "bank", "dollar", "euro", "usd", "gift", "trophy",
                  "currency", "store", "shop")),
    ("Emotion", ("smile", "frown", "meh", "heart", "emoticon", "happy", "sad")),
    ("Nature", ("leaf", "tree", "sun", "moon", "cloud", "snow", "fire", "water", "flower", "paw", "bug",
                "weather", "umbrella")),
    ("Sport", ("futbol", "soccer", "basketball", "bicycle", "bike", "run", "swim", "golf", "tennis", "sport")),
    ("Life", ("home", "car", "bus", "plane", "coffee", "cutlery", "food", "bed", "key", "lock", "bell",
              "truck", "train", "ship", "glass", "beer", "medkit", "hospital")),
    ("Shape", ("circle", "square", "star", "triangle", "rectangle", "hexagon", "shape")),
]

CSS_RULE = re.compile(r"\.(?:material-icons\.)?([A-Za-z0-9_-]+):+before\s*\{\s*content:\s*[\"']\\([0-9a-fA-F]+)[\"']")


def glyph_names(css_path, prefix):
    """Character code -> the first name the style sheet gives it."""
    names = {}
    with open(css_path, encoding="utf-8") as f:
        for name, code in CSS_RULE.findall(f.read()):
            if prefix and not name.startswith(prefix):
                continue
            name = name[len(prefix):].lstrip("_")
            names.setdefault(int(code, 16), name)
    return names


def group_of(name):
    words = re.split(r"[-_]", name.lower())
    for group, keys in RULES:
        if any(w.startswith(k) for w in words for k in keys):
            return group
    if len(words) == 1 and len(words[0]) == 1 and words[0].isalpha():
        return "Letter"
    if any(w.isdigit() for w in words):
        return "Number"
    return "Symbol"


def index_xml(family, items):
    out = ["\ufeff<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<Assets>",
           f"  <params Name=\"{family}\" OwnerType=\"CtSystem\" SortType=\"StNone\"/>", "  <groups>"]
    for name, priority, key in GROUPS:
        out.append(f"    <group name=\"{name}\" priority=\"{priority}\" langKey=\"{key}\"/>")
    out.append("  </groups>")
    out.append("  <items>")
    for entry, name in items:
        words = ",".join(w for w in re.split(r"[-_]", name) if w)
        out.append(f"    <item id=\"{entry}\"><group>{group_of(name)}</group><searchKey><zhCN></zhCN>"
                   f"<enUS>{words}</enUS><zhSpell></zhSpell></searchKey></item>")
    out.append("  </items>")
    out.append("</Assets>")
    return ("\n".join(out) + "\n").encode("utf-8")


def rename_font(source, family, target):
    font = TTFont(source)
    for record in list(font["name"].names):
        if record.nameID in (1, 3, 4, 6, 16, 17, 21, 22):
            font["name"].removeNames(nameID=record.nameID)
    for name_id, text in ((1, family), (2, "Regular"), (3, family + " Regular"), (4, family), (6, family),
                          (16, family), (17, "Regular")):
        font["name"].setName(text, name_id, 3, 1, 0x409)
        font["name"].setName(text, name_id, 1, 0, 0)
    font.save(target)


def glyph_svg(font, glyph_name):
    glyphs = font.getGlyphSet()
    upm = font["head"].unitsPerEm
    ascent = font["hhea"].ascent
    pen = SVGPathPen(glyphs)
    glyphs[glyph_name].draw(pen)
    path = pen.getCommands()
    if not path:
        return None
    # Font units have y upwards: flip into a square view box of one em.
    return (f"<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" "
            f"viewBox=\"0 0 {upm} {upm}\"><path transform=\"translate(0 {ascent}) scale(1 -1)\" "
            f"d=\"{path}\"/></svg>").encode("ascii")


def font_glyphs(key):
    """(code, name, glyph name) of every named glyph of the source, by code."""
    ttf, css, prefix = SOURCES[key]
    font = TTFont(ttf)
    cmap = font.getBestCmap()
    names = glyph_names(css, prefix)
    rows = [(code, names[code], cmap[code]) for code in sorted(names) if code in cmap]
    return font, rows


def write_archive(path, entries, index):
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
        z.writestr("index.xml", index)
    os.replace(tmp, path)


# ---- pictures of glyphs for the classic libraries (no imaging library needed) ----

def flatten(font, glyph_name, size, oversample):
    """The glyph's outline as closed polygons in pixel units of a size x size square."""
    glyphs = font.getGlyphSet()
    upm = font["head"].unitsPerEm
    ascent = font["hhea"].ascent
    pen = DecomposingRecordingPen(glyphs)
    glyphs[glyph_name].draw(pen)
    scale = size * oversample / upm
    def pt(p):
        return (p[0] * scale, (ascent - p[1]) * scale)
    polys, cur, last = [], [], None
    for op, args in pen.value:
        if op == "moveTo":
            if cur:
                polys.append(cur)
            last = pt(args[0])
            cur = [last]
        elif op == "lineTo":
            last = pt(args[0])
            cur.append(last)
        elif op in ("qCurveTo", "curveTo"):
            if args[-1] is None:
                # A contour of off-curve points only: it starts and ends between the last and first.
                offs = args[:-1]
                mid = ((offs[-1][0] + offs[0][0]) / 2, (offs[-1][1] + offs[0][1]) / 2)
                args = tuple(offs) + (mid,)
                last = pt(mid)
                cur = [last]
            pts = [pt(a) for a in args]
            if op == "qCurveTo":
                # Implied on-curve points between consecutive off-curve ones.
                segs, start = [], last
                offs, end = pts[:-1], pts[-1]
                for i, c in enumerate(offs):
                    nxt = end if i == len(offs) - 1 else ((c[0] + offs[i + 1][0]) / 2, (c[1] + offs[i + 1][1]) / 2)
                    segs.append((start, c, nxt))
                    start = nxt
                for a, c, b in segs:
                    for t in range(1, 9):
                        u = t / 8
                        cur.append(((1 - u) ** 2 * a[0] + 2 * (1 - u) * u * c[0] + u * u * b[0],
                                    (1 - u) ** 2 * a[1] + 2 * (1 - u) * u * c[1] + u * u * b[1]))
            else:
                a = last
                c1, c2, b = pts[-3], pts[-2], pts[-1]
                for t in range(1, 9):
                    u = t / 8
                    cur.append(tuple((1 - u) ** 3 * a[i] + 3 * (1 - u) ** 2 * u * c1[i] + 3 * (1 - u) * u * u * c2[i]
                                     + u ** 3 * b[i] for i in range(2)))
            last = pts[-1]
        elif op in ("closePath", "endPath"):
            if cur:
                polys.append(cur)
            cur = []
    if cur:
        polys.append(cur)
    return polys


def raster(polys, size, oversample):
    """Non-zero winding fill, oversampled, as alpha values 0..255 per pixel."""
    n = size * oversample
    cover = [[0] * size for _ in range(size)]
    edges = []
    for poly in polys:
        for i in range(len(poly)):
            a, b = poly[i], poly[(i + 1) % len(poly)]
            if a[1] != b[1]:
                edges.append((a, b))
    for row in range(n):
        y = row + 0.5
        xs = []
        for a, b in edges:
            if (a[1] <= y < b[1]) or (b[1] <= y < a[1]):
                x = a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1])
                xs.append((x, 1 if b[1] > a[1] else -1))
        xs.sort()
        wind = 0
        for i, (x, d) in enumerate(xs):
            wind += d
            if wind != 0 and i + 1 < len(xs):
                x0 = max(0, int(round(x)))
                x1 = min(n, int(round(xs[i + 1][0])))
                for col in range(x0, x1):
                    cover[row // oversample][col // oversample] += 1
    full = oversample * oversample
    return [[min(255, c * 255 // full) for c in line] for line in cover]


def png(alpha, rgb=(0x66, 0x66, 0x66)):
    size = len(alpha)
    raw = b"".join(b"\x00" + b"".join(bytes((*rgb, a)) for a in line) for line in alpha)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(out):
    fonts_dir = os.path.join(out, "fonts")
    svg_dir = os.path.join(out, "icons", "svg")
    classic_dir = os.path.join(out, "icons", "wireframe")
    for d in (fonts_dir, svg_dir, classic_dir):
        os.makedirs(d, exist_ok=True)
    loaded = {key: font_glyphs(key) for key in SOURCES}
    sliced = tuple(p for prefixes in SLICES.values() for p in prefixes)
    for family, key, rule in LIBRARIES:
        font, rows = loaded[key]
        if rule == "rest":
            rows = [r for r in rows if not r[1].startswith(sliced)]
        elif rule:
            rows = [r for r in rows if r[1].startswith(rule)]
        rename_font(SOURCES[key][0], family, os.path.join(fonts_dir, family + ".ttf"))
        entries, items = [], []
        for code, name, glyph in rows:
            svg = glyph_svg(font, glyph)
            if svg is None:
                continue
            entry = f"{code:04X}.svg"
            entries.append((entry, svg))
            items.append((entry, name))
        write_archive(os.path.join(svg_dir, family + ".wfi2"), entries, index_xml(family, items))
    # Classic pictures: Font Awesome glyphs as "free", Elusive ones (other names) as "charge".
    taken = set()
    for archive, key in (("free", "fa"), ("charge", "elusive")):
        font, rows = loaded[key]
        entries, items = [], []
        for code, name, glyph in rows:
            if name in taken:
                continue
            polys = flatten(font, glyph, 48, 3)
            if not polys:
                continue
            taken.add(name)
            entry = name + ".png"
            entries.append((entry, png(raster(polys, 48, 3))))
            items.append((entry, name))
        write_archive(os.path.join(classic_dir, archive + ".wfi2"), entries, index_xml("", items).replace(
            b" Name=\"\"", b""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
