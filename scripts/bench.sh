#!/usr/bin/env bash
# Builds the benchmarks (release) and runs them headless, each with home and data folders
# of its own; the test command leaves them out, as nothing there runs them.
#   scripts/bench.sh [name...]   all benchmarks, or the named ones (bench/<name>.cpp)
# Arguments for Google Benchmark go in BENCH_ARGS, e.g. BENCH_ARGS=--benchmark_filter=Open.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${WIREFOLD_BUILD_DIR:-$ROOT/build/bench}"

bash "$ROOT/scripts/install-deps.sh" --tests

GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release -DWIREFOLD_BUILD_BENCH=ON >/dev/null
if [ $# -gt 0 ]; then
  targets=()
  for name in "$@"; do targets+=("bench_$name"); done
  cmake --build "$BUILD" --parallel "$(nproc)" --target "${targets[@]}"
else
  cmake --build "$BUILD" --parallel "$(nproc)" --target bench/all
fi

SANDBOX="$(mktemp -d)"
trap 'rm -rf "$SANDBOX"' EXIT
export QT_QPA_PLATFORM=offscreen
read -r -a args <<<"${BENCH_ARGS:-}"
status=0
for exe in "$BUILD"/bench/bench_*; do
  name="${exe##*/bench_}"
  if [ $# -gt 0 ] && [[ ! " $* " == *" $name "* ]]; then
    continue
  fi
  run="$SANDBOX/$name"
  mkdir -p "$run/home" "$run/data" "$run/config" "$run/cache" "$run/run" "$run/tmp"
  chmod 700 "$run/run"
  echo "==== $name"
  HOME="$run/home" XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" \
    XDG_RUNTIME_DIR="$run/run" TMPDIR="$run/tmp" "$exe" "${args[@]}" || { echo "$name failed"; status=1; }
done
exit $status
