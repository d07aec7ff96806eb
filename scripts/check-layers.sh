#!/usr/bin/env bash
# Fails on an #include "..." that points to a higher layer than the including file's,
# or on a source folder that no layer claims. The order lives in scripts/layers.txt.
# Usage: scripts/check-layers.sh [source root] (default: this checkout)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="${1:-$HERE/..}"
exec "${WIREFOLD_PYTHON:-python3}" - "$ROOT" "$HERE/layers.txt" <<'PY'
import os, re, sys
root, table = sys.argv[1], sys.argv[2]
folders, names, outside, allowed = {}, [], {}, set()
for line in open(table, encoding="utf-8"):
    words = line.split("#", 1)[0].split()
    if not words:
        continue
    if words[0] == "layer":
        names.append(words[1])
        for f in words[2:]:
            folders[f.strip("/")] = len(names) - 1
    elif words[0] == "outside":
        outside[words[1].strip("/")] = words[2]
    elif words[0] == "allow":
        allowed.add((words[1], words[2]))
    else:
        sys.exit(f"{table}: unknown line: {line.strip()}")
rank = {n: i for i, n in enumerate(names)}
for where, name in outside.items():
    if name not in rank:
        sys.exit(f"{table}: 'outside {where}' names no layer '{name}'")

def layer_of(path):  # path below src/
    best = None
    for f, i in folders.items():
        if (path == f or path.startswith(f + "/")) and (best is None or len(f) > len(best[0])):
            best = (f, i)
    return None if best is None else best[1]

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
errors = []
def scan(rel, limit):  # rel: path from root; limit: highest rank allowed
    src_rel = rel[4:] if rel.startswith("src/") else None
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as fh:
        for n, text in enumerate(fh, 1):
            m = include.match(text)
            if not m:
                continue
            target = m.group(1)
            if not os.path.isfile(os.path.join(root, "src", target)):
                continue  # a header beside the file, or not ours
            to = layer_of(target)
            if to is None or to <= limit or (src_rel, target) in allowed:
                continue
            errors.append(f"{rel}:{n}: includes {target} of layer '{names[to]}', "
                          f"above '{names[limit]}'")

for dirpath, dirs, files in os.walk(os.path.join(root, "src")):
    dirs.sort()
    for name in sorted(files):
        if not name.endswith((".h", ".hpp", ".cpp")):
            continue
        rel = os.path.relpath(os.path.join(dirpath, name), root)
        mine = layer_of(rel[4:])
        if mine is None:
            errors.append(f"{rel}: its folder belongs to no layer in scripts/layers.txt")
            continue
        scan(rel, mine)
for where, name in outside.items():
    for dirpath, dirs, files in os.walk(os.path.join(root, where)):
        for name_ in sorted(files):
            if name_.endswith((".h", ".hpp", ".cpp")):
                scan(os.path.relpath(os.path.join(dirpath, name_), root), rank[name])

for e in errors:
    print(e)
if errors:
    print(f"check-layers: {len(errors)} include(s) break the layer order (see scripts/layers.txt)")
    sys.exit(1)
print("check-layers: every include keeps to the layer order")
PY
