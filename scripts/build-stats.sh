#!/usr/bin/env bash
# Measures a clean build: wall time, CPU time, CPU seconds per 1,000 lines of code, the
# size of the build folder, where the steps' time goes (layers, suites, window suites,
# benchmarks, links), how even the compile steps are, the slowest steps, and the
# precompiled headers GCC refused. The figures go to <build>/build-stats.txt as well, so
# that a later session can read them.
#   scripts/build-stats.sh [build-folder] [extra cmake arguments...]
#       empties the folder (default: a new temporary one) and builds there what
#       scripts/test.sh builds (no benchmarks; -DWIREFOLD_BUILD_BENCH=ON adds them)
#   scripts/build-stats.sh --report <build-folder>
#       the step figures of a build made before, from its .ninja_log and build log
#   scripts/build-stats.sh --whole
#       the whole test command (scripts/test.sh: checks, build and both test rounds) on
#       this checkout, with the compiler cache off and build/test emptied first: wall
#       time, CPU seconds per 1,000 lines, the build folder's size, each round's time.
#       CI's figure: `taskset -c 0,1 scripts/build-stats.sh --whole` on a fresh clone.
# WIREFOLD_STATS_JOBS sets the parallel jobs (default: the number of cores). The compiler
# cache is off unless WIREFOLD_STATS_CCACHE=1. Wall time depends on what else the machine
# runs; CPU seconds and the folder's size much less. For the CI figure run it as
# `taskset -c 0,1 scripts/build-stats.sh` with WIREFOLD_STATS_JOBS=2.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/test-build.sh"

lines_of_code() {
    (cd "$ROOT" && git ls-files -- 'src/*' 'tests/*' 'services/*' 'bench/*' |
        grep -E '\.(cpp|h)$' | tr '\n' '\0' | xargs -0 cat | wc -l)
}

# Wall and CPU time of a timed command, and its CPU seconds per 1,000 lines: $1 holds
# time(1)'s "%U %S" (a line about a failed command comes before it), $2 and $3 the start
# and the end.
time_figures() {
    local user sys lines wall cpu
    read -r user sys < <(tail -n 1 "$1")
    lines=$(lines_of_code)
    wall=$(echo "$3 - $2" | bc)
    cpu=$(echo "$user + $sys" | bc)
    printf 'wall time                 %.0f s (%d min %02d s; depends on the machine'"'"'s other load)\n' \
        "$wall" "$(echo "$wall/60" | bc)" "$(echo "$wall%60/1" | bc)"
    printf 'CPU time                  %.0f s (user %.0f s, system %.0f s)\n' "$cpu" "$user" "$sys"
    printf 'lines of code             %s\n' "$lines"
    printf 'CPU s per 1,000 lines     %.1f\n' "$(echo "$cpu * 1000 / $lines" | bc -l)"
}

# The step figures of the build in $1.
steps_report() {
    local build="$1"
    printf 'build folder              %s MB\n' "$(( $(du -sb "$build" | cut -f1) / 1000000 ))"
    # .ninja_log: start and end in milliseconds, the output, the command's hash; a
    # command with several outputs has a line for each, counted once here.
    awk -F'\t' '
        NR > 1 && !seen[$5 " " $1]++ {
            t = ($2 - $1) / 1000; out = $4; total += t
            base = out; sub(/.*\//, "", base)
            if (out ~ /_autogen\// && out !~ /\.o$/) group = "meta-object code (moc)"
            else if (out ~ /\.(a|so)$/ || base !~ /\./) group = "links"
            else if (out !~ /\.o$/) group = "code generators and packing"
            else if (out ~ /^bench\//) group = "compiling benchmarks"
            else if (out ~ /^tests\/app\//) group = "compiling window suites (tests/app)"
            else if (out ~ /^tests\//) group = "compiling suites (tests/)"
            else group = "compiling layers and programs"
            sum[group] += t
        }
        END {
            printf "sum of step times         %.0f s\n", total
            for (g in sum) printf "  %-37s %6.0f s (%2.0f %%)\n", g, sum[g], 100 * sum[g] / total
        }' "$build/.ninja_log"
    # How even the batches are (the meta-object and resource units, a fraction of a second
    # each, are not batches).
    awk -F'\t' 'NR > 1 && $4 ~ /\/Unity\/unity_.*\.o$/ && !seen[$5 " " $1]++ { print ($2 - $1) / 1000 }' "$build/.ninja_log" |
        sort -n | awk '{ c[NR] = $1 } END {
            m = c[int((NR + 1) / 2)]
            if (NR) printf "unity batches             %d, median %.1f s, slowest %.1f s (%.1f x the median)\n",
                           NR, m, c[NR], c[NR] / m }'
    if [ -f "$build/build.log" ]; then
        printf 'precompiled header refused %s times (-Winvalid-pch)\n' \
            "$(grep -c 'Winvalid-pch' "$build/build.log" || true)"
        printf 'compiler warnings         %s\n' "$(grep -c ': warning: ' "$build/build.log" || true)"
    fi
    echo 'slowest steps (s):'
    awk -F'\t' 'NR > 1 && !seen[$5 " " $1]++ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$build/.ninja_log" |
        sort -rn | head -12
}

if [ "${1:-}" = "--report" ]; then
    steps_report "${2:?the build folder}"
    exit 0
fi

[ "${WIREFOLD_STATS_CCACHE:-0}" = 1 ] || export CCACHE_DISABLE=1

if [ "${1:-}" = "--whole" ]; then
    BUILD="$ROOT/build/test"
    rm -rf "$BUILD"
    mkdir -p "$BUILD"
    LOG="$(mktemp)"
    TIMES="$(mktemp)"
    start=$(date +%s.%N)
    passed=yes
    /usr/bin/env time -f '%U %S' -o "$TIMES" bash "$ROOT/scripts/test.sh" >"$LOG" 2>&1 || passed=no
    end=$(date +%s.%N)
    # The build's warnings are in the command's output.
    cp "$LOG" "$BUILD/build.log"
    {
        printf 'commit                    %s\n' "$(cd "$ROOT" && git rev-parse --short HEAD)"
        printf 'the test command passed   %s (its output: %s)\n' "$passed" "$LOG"
        printf 'cores                     %s\n' "$(nproc)"
        time_figures "$TIMES" "$start" "$end"
        grep -a 'Total Test time' "$LOG" | sed 's/^/test round: /' || true
        steps_report "$BUILD"
    } | tee "$BUILD/whole-stats.txt"
    [ "$passed" = yes ]
    exit
fi

BUILD="${1:-$(mktemp -d)}"
shift || true
JOBS="${WIREFOLD_STATS_JOBS:-$(nproc)}"

rm -rf "$BUILD"
mkdir -p "$BUILD"
TIMES="$BUILD/.stats-times"
start=$(date +%s.%N)
# A failing step does not end the measurement: the rest is built and the failure said.
built=ok
/usr/bin/env time -f '%U %S' -o "$TIMES" bash -c '
  cmake -S "$1" -B "$2" -G Ninja "${@:4}" >/dev/null &&
  cmake --build "$2" --parallel "$3" -- -k 0 >"$2/build.log" 2>&1' _ "$ROOT" "$BUILD" "$JOBS" "${WIREFOLD_TEST_BUILD_ARGS[@]}" "$@" || built=failed
end=$(date +%s.%N)

{
    printf 'commit                    %s\n' "$(cd "$ROOT" && git rev-parse --short HEAD)"
    [ "$built" = ok ] || echo "THE BUILD FAILED: see $BUILD/build.log"
    printf 'jobs                      %s\n' "$JOBS"
    time_figures "$TIMES" "$start" "$end"
    steps_report "$BUILD"
} | tee "$BUILD/build-stats.txt"
