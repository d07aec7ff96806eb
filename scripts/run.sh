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

# shellcheck source=standin.sh
. "$ROOT/scripts/standin.sh"
trap stop_standin EXIT

# The user's data (profile, options, backups, logs) lives in the editor's data folder;
# the stand-in keeps its accounts and projects in a folder of its own beside it. A run
# beside another starts a stand-in of its own, with its own port and log (standin.sh).
USERDATA="${XDG_DATA_HOME:-$HOME/.local/share}/Wirefold2"
if [ -x "$BUILD/wirefold-services" ]; then
  if start_standin "$BUILD/wirefold-services" "$USERDATA/standin"; then
    export WIREFOLD_SERVICE_HOST="http://127.0.0.1:$STANDIN_PORT"
    # The hand-off service's web pages (its API follows WIREFOLD_SERVICE_HOST by itself).
    export WIREFOLD_HOST_HANDOFF="${WIREFOLD_HOST_HANDOFF:-$WIREFOLD_SERVICE_HOST/vexo}"
    echo "Local service stand-in on $WIREFOLD_SERVICE_HOST (its log, with verification codes: $STANDIN_LOG)"
  fi
fi
echo "Editor logs: $USERDATA/logs"

"$BUILD/wirefold" "$@"
