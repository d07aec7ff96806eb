#!/usr/bin/env bash
# Fails on a catch block under src/ that swallows the error: its body is empty or only
# a return, continue or break (comments are not handling). Such a block must log,
# report or rethrow.
# Usage: scripts/check-catches.sh [source root] (default: this checkout)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="${1:-$HERE/..}"
exec python3 - "$ROOT" <<'PY'
import os, re, sys
root = sys.argv[1]

# Where a comment or a literal may begin; the code between is copied whole.
literal_start = re.compile(r"""//|/\*|R"|["']""")

def blank_out(text):
    """The text with comments, string and character literals replaced by spaces
    (newlines kept), so braces and words inside them do not count."""
    out, i, n = [], 0, len(text)
    while i < n:
        start = literal_start.search(text, i)
        if not start:
            out.append(text[i:]); break
        out.append(text[i:start.start()]); i = start.start()
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i)); i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j])); i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i-1].isalnum() or text[i-1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c); i += 1; continue
            end = text.find(")" + m.group(1) + '"', i + m.end())
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j])); i = j
        elif c in "\"'":
            if c == "'" and re.search(r"(?<![\w'])\d[\w']*$", text[max(0, i - 64):i]):
                # a digit separator (1'000), not a character literal
                out.append(" "); i += 1; continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i)); i = j
        else:
            out.append(c); i += 1
    return "".join(out)

def closing(code, i, opener, closer):
    """The index just past the bracket that closes the one before index i."""
    depth = 1
    while i < len(code) and depth:
        depth += {opener: 1, closer: -1}.get(code[i], 0); i += 1
    return i

# A try whose whole body rethrows a held or the handled exception is a switch on its type: its
# handlers turn each kind into a value, they do not swallow an error.
type_switch = re.compile(r"\s*((std::)?rethrow_exception\s*\([^;]*\)|throw)\s*;\s*")
swallow = re.compile(r"\s*(return\b([^;]*);|(continue|break)\s*;)?\s*")
found = []
for dirpath, dirs, files in os.walk(os.path.join(root, "src")):
    dirs.sort()
    for name in sorted(files):
        if not name.endswith((".h", ".hpp", ".cpp")):
            continue
        path = os.path.join(dirpath, name)
        with open(path, encoding="utf-8", errors="replace") as fh:
            code = blank_out(fh.read())
        for t in re.finditer(r"\btry\s*\{", code):
            i = closing(code, t.end(), "{", "}")
            switching = type_switch.fullmatch(code[t.end():i - 1]) is not None
            while True:                    # the handlers that follow the try block
                m = re.compile(r"\s*catch\s*\(").match(code, i)
                if not m:
                    break
                i = closing(code, m.end(), "(", ")")
                declaration = code[m.end():i - 1]
                brace = re.compile(r"\s*\{").match(code, i)
                if not brace:
                    break
                i = closing(code, brace.end(), "{", "}")
                body = swallow.fullmatch(code[brace.end():i - 1])
                if not body or switching:
                    continue
                # A return made from the caught exception passes it on.
                caught = re.search(r"(\w+)\s*$", declaration)
                if (caught and body.group(2) and caught.group(1) not in ("exception", "error")
                        and re.search(r"\b" + caught.group(1) + r"\b", body.group(2))):
                    continue
                line = code.count("\n", 0, m.end()) + 1
                found.append(f"{os.path.relpath(path, root)}:{line}: catch swallows the error")
for f in found:
    print(f)
if found:
    print(f"{len(found)} catch block(s) neither handle, report nor pass on the error", file=sys.stderr)
    sys.exit(1)
PY
