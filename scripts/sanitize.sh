#!/usr/bin/env bash
# Builds the test suites with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# them all, then builds them with ThreadSanitizer and runs them all again. Each sanitizer
# has a build folder of its own (build/asan, build/tsan). A finding anywhere in project
# code fails the run; scripts/sanitize-*.supp only silence findings inside system libraries.
#   scripts/sanitize.sh [asan|tsan]...      (both when none is named)
# WIREFOLD_SANITIZE_JOBS sets the build's parallel jobs (default 3).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${WIREFOLD_SANITIZE_JOBS:-3}"
LEAK_SUPP="$ROOT/scripts/sanitize-leak.supp"
THREAD_SUPP="$ROOT/scripts/sanitize-thread.supp"

MODES=("$@")
[ ${#MODES[@]} -eq 0 ] && MODES=(asan tsan)

GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)

# The C library, with TZ unset, reads the time zone again at every conversion, freeing and
# copying its name under a lock of its own that ThreadSanitizer cannot see; its report is
# suppressed, but matching it symbolizes both stacks, which holds the thread (a handler
# of the stand-in a test waits for) for seconds. Naming the system's own zone reads it once.
ZONE="${TZ:-:/etc/localtime}"

SANDBOX="$(mktemp -d)"
trap 'rm -rf "$SANDBOX"' EXIT

configure() { # folder flags
    cmake -S "$ROOT" -B "$1" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIREFOLD_BUILD_BENCH=OFF \
        -DCMAKE_C_FLAGS="$2" -DCMAKE_CXX_FLAGS="$2" \
        -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2" >/dev/null
}

# The suite runs the build folder registers with ctest, one line each, fields apart by tabs:
# the name, the program, the test filter, the Qt platform, and the command the program runs
# under (shell words; xvfb-run for the run on a virtual X server). Every run of a suite
# program counts, in whichever folder it is built (the window suites are in tests/app),
# the window suite's runs on three screens and on X among them.
suites() {
    python3 - "$1" <<'PY'
import pathlib, re, shlex, sys
for f in sorted(pathlib.Path(sys.argv[1], "tests").rglob("CTestTestfile.cmake")):
    text = f.read_text()
    for m in re.finditer(r'^add_test\(\[=\[(tests_\w+)\]=\] (.*)\)$', text, re.M):
        name, args = m.group(1), re.findall(r'"([^"]*)"', m.group(2))
        at = next((i for i, a in enumerate(args) if re.search(r"/tests_\w+$", a)), None)
        if at is None:
            continue
        test_filter = next((a.split("=", 1)[1] for a in args[at + 1:] if a.startswith("--gtest_filter=")), "*")
        env = re.search(r'^set_tests_properties\(\[=\[' + name + r'\]=\] PROPERTIES .*ENVIRONMENT "([^"]*)"', text, re.M)
        platform = "offscreen"
        for item in (env.group(1).split(";") if env else []):
            if item.startswith("QT_QPA_PLATFORM="):
                platform = item.split("=", 1)[1]
        print("\t".join([name, args[at], test_filter, platform, shlex.join(args[:at])]))
PY
}

# The programs (the targets that build them) of the given runs.
programs() {
    printf '%s\n' "$@" | cut -f2 | sed 's|.*/||' | sort -u
}

run_suite() { # folder entry log
    local folder="$1" log="$3" suite program filter platform words
    IFS=$'\t' read -r suite program filter platform words <<<"$2"
    local -a under=()
    eval "under=($words)"
    local home="$SANDBOX/$suite"
    mkdir -p "$home/home" "$home/data" "$home/config" "$home/cache" "$home/run" "$home/tmp"
    chmod 700 "$home/run"
    local filters=("$filter")
    local failed=0
    for filter in "${filters[@]}"; do
        echo "== $suite $filter"
        if ! (cd "$(dirname "$program")" && env TZ="$ZONE" HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
                XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp" \
                QT_QPA_PLATFORM="$platform" WIREFOLD_SERVICES_BIN="$folder/wirefold-services" \
                "${under[@]}" "$program" --gtest_brief=1 --gtest_filter="$filter"); then
            echo "!! $suite $filter: findings or failures"
            failed=1
        fi
    done >"$log" 2>&1
    return $failed
}

# The suites run side by side, WIREFOLD_SANITIZE_RUN_JOBS at a time (default: the build's
# jobs), each in its own folders; a suite's output is printed whole when it ends.
run_suites() { # folder entry...
    local folder="$1"; shift
    local jobs="${WIREFOLD_SANITIZE_RUN_JOBS:-$JOBS}" failed=0
    local -A logs=()
    local -a running=()
    finish_one() {
        local pid rc=0
        wait -n -p pid "${running[@]}" || rc=$?
        cat "${logs[$pid]}"
        [ $rc -eq 0 ] || failed=1
        local -a rest=()
        for p in "${running[@]}"; do [ "$p" = "$pid" ] || rest+=("$p"); done
        running=("${rest[@]}")
    }
    for entry in "$@"; do
        local suite="${entry%%$'\t'*}"
        [ ${#running[@]} -lt "$jobs" ] || finish_one
        run_suite "$folder" "$entry" "$SANDBOX/$suite.log" &
        logs[$!]="$SANDBOX/$suite.log"
        running+=("$!")
    done
    while [ ${#running[@]} -gt 0 ]; do finish_one; done
    return $failed
}

# The tests of the given runs, one line each: the run's entry, a tab, the test's full name.
tests_of() { # entry...
    local entry suite program filter platform words listing group line
    mkdir -p "$SANDBOX/list" && chmod 700 "$SANDBOX/list"
    for entry in "$@"; do
        IFS=$'\t' read -r suite program filter platform words <<<"$entry"
        if ! listing="$(cd "$(dirname "$program")" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$SANDBOX/list" "$program" --gtest_filter="$filter" --gtest_list_tests)"; then
            echo "$suite: its tests cannot be listed" >&2
            return 1
        fi
        # Groups start at the line's start and end with a dot; their tests are indented,
        # a parameter's value after "#".
        group=""
        while IFS= read -r line; do
            line="${line%%#*}"
            line="${line%"${line##*[![:space:]]}"}"
            if [[ "$line" =~ ^[^[:space:]].*\.$ ]]; then
                group="$line"
            elif [[ -n "$group" && "$line" =~ ^[[:space:]]+([^[:space:]]+)$ ]]; then
                printf '%s\t%s\n' "$entry" "$group${BASH_REMATCH[1]}"
            fi
        done <<<"$listing"
    done
}

# One test in a process of its own, with folders of its own: ThreadSanitizer cannot follow
# the vfork-like cloning with which Qt starts child processes, and its records are
# unreliable in the process afterwards; nor does a window suite's process-wide state
# (windows, settings, caches) then carry one test's work into the next one's run. The
# run is named "<suite>/<number>", which gives it its own folders below the suite's.
run_one_test() { # folder number entry test log
    local suite program filter platform words rc=0
    IFS=$'\t' read -r suite program filter platform words <<<"$3"
    run_suite "$1" "$suite/$2"$'\t'"$program"$'\t'"$4"$'\t'"$platform"$'\t'"$words" "$5" || rc=$?
    rm -rf "${SANDBOX:?}/$suite/$2"
    return $rc
}

# Every test of the given runs, WIREFOLD_SANITIZE_RUN_JOBS processes at a time (default:
# the build's jobs); a test's output is printed whole when it reports, a count at the end.
run_each_test() { # folder entry...
    local folder="$1"; shift
    local jobs="${WIREFOLD_SANITIZE_RUN_JOBS:-$JOBS}" number=0 bad=0
    local -a tests=() running=()
    local -A logs=()
    tests_of "$@" >"$SANDBOX/tests" || return 1
    mapfile -t tests <"$SANDBOX/tests"
    finish_test() {
        local pid rc=0
        wait -n -p pid "${running[@]}" || rc=$?
        if [ $rc -ne 0 ]; then
            cat "${logs[$pid]}"
            bad=$((bad + 1))
        fi
        rm -f "${logs[$pid]}"
        unset "logs[$pid]"
        local -a rest=()
        for p in "${running[@]}"; do [ "$p" = "$pid" ] || rest+=("$p"); done
        running=("${rest[@]}")
    }
    for item in "${tests[@]}"; do
        number=$((number + 1))
        [ ${#running[@]} -lt "$jobs" ] || finish_test
        run_one_test "$folder" "$number" "${item%$'\t'*}" "${item##*$'\t'}" "$SANDBOX/test-$number.log" &
        logs[$!]="$SANDBOX/test-$number.log"
        running+=("$!")
    done
    while [ ${#running[@]} -gt 0 ]; do finish_test; done
    echo "tsan: ${#tests[@]} tests, $bad with findings or failures"
    [ $bad -eq 0 ]
}

status=0
for mode in "${MODES[@]}"; do
    case "$mode" in
    asan)
        folder="$ROOT/build/asan"
        configure "$folder" "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
        mapfile -t entries < <(suites "$folder")
        mapfile -t targets < <(programs "${entries[@]}")
        cmake --build "$folder" --target "${targets[@]}" wirefold-services -j "$JOBS"
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
        export LSAN_OPTIONS="suppressions=$LEAK_SUPP:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        run_suites "$folder" "${entries[@]}" || status=1
        ;;
    tsan)
        folder="$ROOT/build/tsan"
        configure "$folder" "-fsanitize=thread -fno-omit-frame-pointer"
        mapfile -t entries < <(suites "$folder")
        mapfile -t targets < <(programs "${entries[@]}")
        # The build runs programs of its own (the stand-in's seed data) under the same rules.
        export TSAN_OPTIONS="suppressions=$THREAD_SUPP:halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0"
        cmake --build "$folder" --target "${targets[@]}" wirefold-services -j "$JOBS"
        run_each_test "$folder" "${entries[@]}" || status=1
        ;;
    *)
        echo "unknown mode: $mode (asan or tsan)" >&2
        exit 2
        ;;
    esac
done
if [ $status -eq 0 ]; then
    echo "sanitize: no findings"
else
    echo "sanitize: findings (see above)"
fi
exit $status
