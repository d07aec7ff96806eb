#!/usr/bin/env python3
"""Writes resources/kit/pinyin.txt: the usual toneless Mandarin syllable of each CJK
ideograph, from the Unihan reading table of Debian's unicode-data package.

One line per syllable: the syllable, a tab, then every ideograph with that reading.
The letter u with diaeresis is written v. Run again after a unicode-data update."""
import bz2
import sys
import unicodedata
from collections import defaultdict

SOURCE = "/usr/share/unicode/Unihan_Readings.txt.bz2"
# The ideographs the double-byte Chinese code page holds: the unified block and its
# first extension.
RANGES = [(0x4E00, 0x9FA5), (0x3400, 0x4DB5)]


def toneless(reading):
    out = []
    for ch in unicodedata.normalize("NFD", reading):
        if ch == "\u0308":  # diaeresis: u becomes v
            if out and out[-1] == "u":
                out[-1] = "v"
            continue
        if unicodedata.combining(ch):
            continue
        out.append(ch)
    return "".join(out).lower()


def main(target):
    by_syllable = defaultdict(list)
    with bz2.open(SOURCE, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field != "kMandarin":
                continue
            cp = int(code[2:], 16)
            if not any(lo <= cp <= hi for lo, hi in RANGES):
                continue
            by_syllable[toneless(value.split()[0])].append(chr(cp))
    with open(target, "w", encoding="utf-8") as out:
        for syllable in sorted(by_syllable):
            out.write(syllable + "\t" + "".join(sorted(by_syllable[syllable])) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/kit/pinyin.txt")
