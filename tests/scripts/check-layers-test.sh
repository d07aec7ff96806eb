#!/usr/bin/env bash
# The layer check passes on this tree and fails on a tree with an include that points
# upward, at a folder no layer claims, or from the stand-in into a higher layer.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CHECK="$ROOT/scripts/check-layers.sh"
. "$ROOT/scripts/python.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail=0

expect() { # expect <pass|fail> <what> <tree> [text the output must hold]
  local out rc=0
  out="$(bash "$CHECK" "$3" 2>&1)" || rc=$?
  if { [ "$1" = pass ] && [ $rc -ne 0 ]; } || { [ "$1" = fail ] && [ $rc -eq 0 ]; }; then
    echo "FAILED: $2: expected $1, got exit $rc"; echo "$out"; fail=1; return
  fi
  if [ -n "${4:-}" ] && ! grep -qF "$4" <<<"$out"; then
    echo "FAILED: $2: output lacks '$4'"; echo "$out"; fail=1; return
  fi
  echo "ok: $2"
}

tree() { # a small tree: a base-library header, a model header using it, the stand-in
  rm -rf "$WORK/t"; mkdir -p "$WORK/t/src/Tavren" "$WORK/t/src/components/model" "$WORK/t/services"
  echo '#pragma once' > "$WORK/t/src/Tavren/Base.h"
  printf '#pragma once\n#include "Tavren/Base.h"\n' > "$WORK/t/src/components/model/Com.h"
  printf '#include "Tavren/Base.h"\n#include <QString>\n' > "$WORK/t/services/main.cpp"
  echo "$WORK/t"
}
# The checker reads the table beside itself, so the small trees use the real one.
expect pass "this checkout" "$ROOT"
expect pass "a tree that keeps the order" "$(tree)"

t="$(tree)"; echo '#include "components/model/Com.h"' >> "$t/src/Tavren/Base.h"
expect fail "an upward include" "$t" "src/Tavren/Base.h:2: includes components/model/Com.h of layer 'model'"

t="$(tree)"; mkdir -p "$t/src/nowhere"; echo '' > "$t/src/nowhere/X.cpp"
expect fail "a folder that no layer claims" "$t" "src/nowhere/X.cpp: its folder belongs to no layer"

t="$(tree)"; echo '#include "components/model/Com.h"' >> "$t/services/main.cpp"
expect fail "the stand-in reaching above the base library" "$t" "services/main.cpp:3"

t="$(tree)"; echo '  #  include "components/model/Com.h" // spaced' >> "$t/src/Tavren/Base.h"
expect fail "an include written with spaces" "$t" "src/Tavren/Base.h:2"

exit $fail
