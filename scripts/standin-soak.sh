#!/usr/bin/env bash
# Soaks the local service stand-in: builds it and the soak tool in the test build, then runs
# clients against a fresh stand-in of their own for the given time, as the editor would use
# it, and prints the calls made, the errors, the latencies, the data folder's largest size
# and the stand-in's peak resident size. Exit code 1 when a call failed, a light call (a
# list, a sign-in) waited more than a second, or the data folder passed its bound.
#   scripts/standin-soak.sh [--clients N] [--seconds S] [--max-data-mb M] [--data DIR] [--keep]
#   (20 clients for 1800 s by default; the data folder goes at the end unless --keep)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${WIREFOLD_BUILD_DIR:-$ROOT/build/test}"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  . "$ROOT/scripts/test-build.sh"
  GEN=()
  command -v ninja >/dev/null && GEN=(-G Ninja)
  cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" "${WIREFOLD_TEST_BUILD_ARGS[@]}" >/dev/null
fi
cmake --build "$BUILD" --parallel "$(nproc)" --target wirefold-services standin_soak
exec "$BUILD/tests/standin_soak" --services "$BUILD/wirefold-services" "$@"
