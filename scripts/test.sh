#!/usr/bin/env bash
# Sets up, builds and runs every test suite headless. Non-zero exit on any failure.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${WIREFOLD_BUILD_DIR:-$ROOT/build/test}"

bash "$ROOT/scripts/install-deps.sh" --tests
. "$ROOT/scripts/python.sh"
bash "$ROOT/scripts/check-layers.sh"
bash "$ROOT/scripts/check-catches.sh"
bash "$ROOT/scripts/check-recording.sh"

GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
# The benchmarks are not run here (scripts/bench.sh builds and runs them).
. "$ROOT/scripts/test-build.sh"
cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" "${WIREFOLD_TEST_BUILD_ARGS[@]}" >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"

# No test may touch the real user's folders.
SANDBOX="$(mktemp -d)"
trap 'rm -rf "$SANDBOX"' EXIT
export HOME="$SANDBOX/home" XDG_DATA_HOME="$SANDBOX/data" XDG_CONFIG_HOME="$SANDBOX/config" \
       XDG_CACHE_HOME="$SANDBOX/cache" XDG_RUNTIME_DIR="$SANDBOX/run" TMPDIR="$SANDBOX/tmp"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
# Every suite runs in shuffled order (the environment form of --gtest_shuffle, which
# reaches every suite through ctest), once here and once more under a decimal-comma locale
# below, each time in another order, so that a test that depends on the order fails here.
export GTEST_SHUFFLE=1

cd "$BUILD"
# On a failure the log's tail says which test failed, where, and with which shuffle seed,
# however long the failing suite's own output was.
summarize_failures() {
  local log="$BUILD/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  echo "==== failures (from $log) ===="
  grep -a -E "Randomizing tests' orders|^Repeating all tests|\[  FAILED  \]|: Failure$|^Expected|^  Actual|Which is:|Value of:|^ *Expected:|Segmentation|Aborted|terminate called|Subprocess|Exception|Timeout" "$log" \
    | grep -a -v "^\[  FAILED  \] *0 tests" | tail -n 120
}
ctest --output-on-failure --parallel "$(nproc)" "$@" || { rc=$?; summarize_failures; exit $rc; }

# Once more with a decimal-comma locale: numbers in files and requests must not follow it.
if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Running the suites again under LC_ALL=de_DE.UTF-8"
  LC_ALL=de_DE.UTF-8 ctest --output-on-failure --parallel "$(nproc)" "$@" || { rc=$?; summarize_failures; exit $rc; }
fi
