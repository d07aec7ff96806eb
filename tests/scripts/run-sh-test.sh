#!/usr/bin/env bash
# Two runs of the editor at once (as scripts/run.sh starts its stand-in): the second gets a
# stand-in of its own on its own port, log and work folder, and neither empties nor stops
# the other's; a start clears only the work folders of stand-ins that are gone.
#   run-sh-test.sh <wirefold-services binary>
set -uo pipefail
BIN="$1"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
WORK="$(mktemp -d)"
DATA="$WORK/standin"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# One run: starts its stand-in, writes what it got, then holds until told to end.
run() {
  local name="$1"
  (
    . "$ROOT/scripts/standin.sh"
    trap stop_standin EXIT
    start_standin "$BIN" "$DATA" || exit 1
    echo "$STANDIN_PID $STANDIN_PORT $STANDIN_LOG" >"$WORK/$name.info"
    while [ ! -e "$WORK/$name.end" ]; do sleep 0.1; done
  ) &
  echo $! >"$WORK/$name.run"
}
wait_for() { for _ in $(seq 200); do [ -s "$1" ] && return 0; sleep 0.05; done; return 1; }
# True when something answers HTTP on the loopback port.
answers() {
  exec {s}<>"/dev/tcp/127.0.0.1/$1" 2>/dev/null || return 1
  printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&$s
  local line
  IFS= read -r -t 5 line <&$s
  exec {s}>&-
  [[ "$line" == HTTP/* ]]
}
end_run() {
  touch "$WORK/$1.end"
  wait "$(cat "$WORK/$1.run")" 2>/dev/null
}

# A data folder an older run left open to others is closed again, with what it holds.
mkdir -m 755 "$DATA" && echo old >"$DATA/old.txt" && chmod 644 "$DATA/old.txt"

run first
wait_for "$WORK/first.info" || { fail "the first stand-in did not start"; cat "$DATA"/*.log; exit 1; }
read -r PID1 PORT1 LOG1 <"$WORK/first.info"
[ "$(stat -c %a "$DATA")" = 700 ] || fail "the data folder is $(stat -c %a "$DATA"), not 700"
open_files="$(find "$DATA" -type f ! -perm 600)"
[ -z "$open_files" ] || fail "files open to others: $open_files"
# The first run's log holds what its stand-in wrote (the codes it sends, in real runs).
echo "code for 13800000000: 123456" >>"$LOG1"

run second
wait_for "$WORK/second.info" || { fail "the second stand-in did not start"; }
read -r PID2 PORT2 LOG2 <"$WORK/second.info"

[ "$PORT1" != "$PORT2" ] || fail "both runs on port $PORT1"
[ "$LOG1" != "$LOG2" ] || fail "both runs write $LOG1"
[ "$PID1" != "$PID2" ] || fail "the second run took over the first run's stand-in"
[ "$(basename "$LOG1")" = "wirefold-services.log" ] || fail "the first run's log is $LOG1"
grep -q "listening on 127.0.0.1:$PORT1" "$LOG1" || fail "the first log was emptied"
grep -q "123456" "$LOG1" || fail "the first log lost its codes"
grep -q "listening on 127.0.0.1:$PORT2" "$LOG2" || fail "the second log lacks its own start"
kill -0 "$PID1" 2>/dev/null || fail "the first stand-in died"
answers "$PORT1" || fail "the first stand-in does not answer"
answers "$PORT2" || fail "the second stand-in does not answer"
# Each stand-in works in a folder of its own.
work_of() { compgen -G "$DATA/work/$1-*/" | head -1; }
WORK1="$(work_of "$PID1")"
WORK2="$(work_of "$PID2")"
[ -n "$WORK1" ] && [ -n "$WORK2" ] || fail "the stand-ins have no work folders of their own: $(ls "$DATA/work" 2>&1)"
[ "$(stat -c %a "$WORK1" 2>/dev/null)" = 700 ] || fail "the first work folder is open to others"

# The second stand-in dies without a word (as on a crash): its work folder stays behind
# until a start clears it; the first one's is left alone.
kill -9 "$PID2"
end_run second
[ -d "$WORK2" ] || fail "the dead stand-in's work folder went before any start"

# The second run ends: only its own stand-in goes.
kill -0 "$PID2" 2>/dev/null && fail "the second stand-in outlived its run"
kill -0 "$PID1" 2>/dev/null || fail "ending the second run stopped the first stand-in"
answers "$PORT1" || fail "the first stand-in stopped answering"
grep -q "123456" "$LOG1" || fail "the first log lost its codes after the second run"

# A run after the second ended takes the second log again, not the first's.
run third
wait_for "$WORK/third.info" || fail "the third stand-in did not start"
read -r PID3 PORT3 LOG3 <"$WORK/third.info"
[ "$LOG3" = "$LOG2" ] || fail "the third run writes $LOG3, not the free $LOG2"
grep -q "123456" "$LOG1" || fail "the first log was emptied by the third run"
[ -d "$WORK2" ] && fail "the third start left the dead stand-in's work folder"
[ -d "$WORK1" ] || fail "the third start removed the living first stand-in's work folder"
end_run third
end_run first
kill -0 "$PID1" 2>/dev/null && fail "the first stand-in outlived its run"
[ -d "$WORK1" ] && fail "the first stand-in left its work folder when it ended"

rm -rf "$WORK"
if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "run.sh stand-ins: two runs at once keep their own stand-in, log and work folder"
