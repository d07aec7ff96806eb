#!/usr/bin/env bash
# Fails on a catch block under src/ that swallows the error: its body is empty or only
# a return, continue or break (comments are not handling). Such a block must log,
# report or rethrow.
# Usage: scripts/check-catches.sh [source root] (default: this checkout)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="${1:-$HERE/..}"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$HERE" exec "${WIREFOLD_PYTHON:-python3}" - "$ROOT" <<'PY'
import os, re, sys
from srcscan import source_files, source_code
root = sys.argv[1]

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
for path, rel in source_files(root):
    code = source_code(path)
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
