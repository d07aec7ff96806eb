#!/usr/bin/env bash
# Sets up, builds (release) and starts the editor, with the local service stand-in
# running on loopback as its default service host.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${WIREFOLD_BUILD_DIR:-$ROOT/build/release}"

bash "$ROOT/scripts/install-deps.sh"

GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DWIREFOLD_BUILD_TESTS=OFF -DWIREFOLD_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"

STANDIN_PID=""
cleanup() {
  [ -n "$STANDIN_PID" ] && kill "$STANDIN_PID" 2>/dev/null || true
}
trap cleanup EXIT

# The user's data (profile, options, backups, logs) lives in the editor's data folder;
# the stand-in keeps its accounts and projects in a folder of its own beside it.
USERDATA="${XDG_DATA_HOME:-$HOME/.local/share}/Wirefold2"
if [ -x "$BUILD/wirefold-services" ]; then
  DATA="$USERDATA/standin"
  mkdir -p "$DATA"
  STANDIN_LOG="$DATA/wirefold-services.log"
  : >"$STANDIN_LOG"
  "$BUILD/wirefold-services" --port 0 --data "$DATA" >>"$STANDIN_LOG" 2>&1 &
  STANDIN_PID=$!
  for _ in $(seq 100); do grep -q 'listening' "$STANDIN_LOG" && break; sleep 0.1; done
  PORT="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$STANDIN_LOG" | head -1)"
  if [ -n "$PORT" ]; then
    export WIREFOLD_SERVICE_HOST="http://127.0.0.1:$PORT"
    echo "Local service stand-in on $WIREFOLD_SERVICE_HOST (its log, with verification codes: $STANDIN_LOG)"
  else
    echo "The local service stand-in did not start; see $STANDIN_LOG" >&2
  fi
fi
echo "Editor logs: $USERDATA/logs"

"$BUILD/wirefold" "$@"
