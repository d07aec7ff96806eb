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
PORTFILE=""
cleanup() {
  [ -n "$STANDIN_PID" ] && kill "$STANDIN_PID" 2>/dev/null || true
  [ -n "$PORTFILE" ] && rm -f "$PORTFILE"
}
trap cleanup EXIT

if [ -x "$BUILD/wirefold-services" ]; then
  DATA="${XDG_DATA_HOME:-$HOME/.local/share}/Wirefold2/standin"
  mkdir -p "$DATA"
  PORTFILE="$(mktemp)"
  "$BUILD/wirefold-services" --port 0 --data "$DATA" >"$PORTFILE" &
  STANDIN_PID=$!
  for _ in $(seq 50); do grep -q 'listening' "$PORTFILE" && break; sleep 0.1; done
  PORT="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$PORTFILE" | head -1)"
  if [ -n "$PORT" ]; then
    export WIREFOLD_SERVICE_HOST="http://127.0.0.1:$PORT"
    echo "Local service stand-in on $WIREFOLD_SERVICE_HOST"
  fi
fi

"$BUILD/wirefold" "$@"
