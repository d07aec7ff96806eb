#!/usr/bin/env bash
# Measures a clean build: wall time, CPU time, CPU seconds per 1,000 lines of code,
# the ten slowest compilation units and the size of the build folder.
# Usage: scripts/build-stats.sh [build-folder] [extra cmake arguments...]
# The folder (default: a new temporary one) is emptied first. The compiler cache is
# off unless WIREFOLD_STATS_CCACHE=1; run it under `taskset -c 0,1` for a two-core figure.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$(mktemp -d)}"
shift || true
[ "${WIREFOLD_STATS_CCACHE:-0}" = 1 ] || export CCACHE_DISABLE=1

rm -rf "$BUILD"
mkdir -p "$BUILD"
JOBS="$(nproc)"

TIMES="$BUILD/.stats-times"
start=$(date +%s.%N)
/usr/bin/env time -f '%U %S' -o "$TIMES" bash -c '
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release "${@:4}" >/dev/null &&
  cmake --build "$2" --parallel "$3" >/dev/null' _ "$ROOT" "$BUILD" "$JOBS" "$@"
end=$(date +%s.%N)

read -r user sys < "$TIMES"
lines=$(cd "$ROOT" && git ls-files -- 'src/*' 'tests/*' 'services/*' 'bench/*' |
        grep -E '\.(cpp|h)$' | tr '\n' '\0' | xargs -0 cat | wc -l)
wall=$(echo "$end - $start" | bc)
cpu=$(echo "$user + $sys" | bc)
printf 'jobs                      %s\n' "$JOBS"
printf 'wall time                 %.0f s (%d min %02d s)\n' "$wall" "$(echo "$wall/60" | bc)" "$(echo "$wall%60/1" | bc)"
printf 'CPU time                  %.0f s (user %.0f s, system %.0f s)\n' "$cpu" "$user" "$sys"
printf 'lines of code             %s\n' "$lines"
printf 'CPU s per 1,000 lines     %.1f\n' "$(echo "$cpu * 1000 / $lines" | bc -l)"
printf 'build folder              %s\n' "$(du -sh "$BUILD" | cut -f1)"
echo 'slowest compilation units (s):'
# .ninja_log: start and end in milliseconds, then the output.
awk -F'\t' 'NR > 1 && $4 ~ /\.o$/ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$BUILD/.ninja_log" |
  sort -rn | head -10
