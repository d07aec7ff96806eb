#!/usr/bin/env bash
# Fails on a change recorded into a page's history anywhere but in the edit session
# (components/model/UEditSession) and the undo manager (editor/canvas/UUndoManager): a
# change is made by pushing its command through the session, which applies and records it
# in one move. Recording calls still standing elsewhere are held, file by file, in
# scripts/recording-held.txt: a file may not gain one, and a held figure above what a file
# still has must be lowered, so the list only shrinks.
# Also prints the number of announcing std::function members (On... members) as a figure.
# Usage: scripts/check-recording.sh [source root] (default: this checkout)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="${1:-$HERE/..}"
HELD="${RECORDING_HELD:-$ROOT/scripts/recording-held.txt}"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$HERE" exec "${WIREFOLD_PYTHON:-python3}" - "$ROOT" "$HELD" <<'PY'
import os, re, sys
from srcscan import source_files, source_code
root, held_path = sys.argv[1], sys.argv[2]

# The calls that put a command into a history. A definition or declaration of one of these
# (a return type or class before the name) is not a call.
names = (r"(AddCommand|AddOwnRecord|AddUndo|RecordUndo|AddPropChangeUndo|AddComAddUndo|AddComsAddUndo"
         r"|AddComOrderUndo|AddEditGroupUndo|AddComLockUndo|AddComsLockUndo|AddComLockSizeUndo)\s*\(")
recording = re.compile(r"(?<![\w:])(?:([\w\]\)]+)\s*(?:->|\.)\s*)?\b" + names)
# Every recording call holds one of the names: a file without any is passed over whole, as
# trying the receiver before each word of every file is what takes the time.
named = re.compile(r"\b" + names)
declaration = re.compile(r"(?:\bvoid|\bvirtual|::)\s*$")
# A step of several commands being filled is no recording: the names a file declares as one.
composite = re.compile(r"(?:\bTCmdArray\s*[&*]?|std::unique_ptr<TCmdArray>|\bauto)\s+(\w+)\s*(?:=\s*std::make_unique<TCmdArray>|[;=,)])")
allowed = ("components/model/UEditSession.", "editor/canvas/UUndoManager.")
announcing = re.compile(r"\bstd::function<[^;{]*>\s+On[A-Z]\w*\s*[;={]")

counts, announcers = {}, 0
for path, rel in source_files(root):
    code = source_code(path)
    announcers += len(announcing.findall(code))
    if rel.startswith(allowed) or not named.search(code):
        continue
    steps = {m.group(1) for m in composite.finditer(code)
             if "TCmdArray" in code[max(0, m.start() - 1):m.end()]}
    n = 0
    for m in recording.finditer(code):
        line_start = code.rfind("\n", 0, m.start()) + 1
        if declaration.search(code[line_start:m.start(2)]) or (m.group(1) in steps and m.group(2) == "AddCommand"):
            continue
        n += 1
    if n:
        counts[rel] = n

held = {}
if os.path.exists(held_path):
    with open(held_path, encoding="utf-8") as fh:
        for raw in fh:
            line = raw.split("#", 1)[0].strip()
            if line:
                path, figure = line.split()
                held[path] = int(figure)

faults = []
for rel, n in sorted(counts.items()):
    if n > held.get(rel, 0):
        faults.append(f"src/{rel}: {n} recording call(s), {held.get(rel, 0)} held: push the change through the edit session")
for rel, figure in sorted(held.items()):
    if counts.get(rel, 0) < figure:
        faults.append(f"scripts/recording-held.txt: {rel} holds {figure}, the file has {counts.get(rel, 0)}: lower the figure")
print(f"recording calls outside the edit session and the undo manager: {sum(counts.values())} in {len(counts)} file(s)")
print(f"announcing std::function members (On...): {announcers}")
for f in faults:
    print(f)
if faults:
    print(f"{len(faults)} recording fault(s)", file=sys.stderr)
    sys.exit(1)
PY
