# Starting and stopping the local service stand-in for one run of the editor; sourced by
# scripts/run.sh (and by its test).
#
# Every run has a stand-in of its own on a free loopback port, and a log of its own in the
# data folder: the first run "wirefold-services.log", a run beside it
# "wirefold-services-2.log", and so on. A run holds its log's lock (flock on "<log>.lock")
# for as long as it lasts, so no run empties another run's log (and the verification codes
# in it), and each run stops only the stand-in it started. The runs share the accounts and
# projects in the data folder.

# start_standin <wirefold-services binary> <data folder>
# Sets STANDIN_PID, STANDIN_PORT and STANDIN_LOG; returns 1 (with a message) when the
# stand-in did not come up.
start_standin() {
  local bin="$1" data="$2" n log=""
  # The accounts, projects and the log (with its verification codes) are the user's alone.
  mkdir -p "$data" && chmod 700 "$data"
  for n in $(seq 1 50); do
    if [ "$n" -eq 1 ]; then log="$data/wirefold-services.log"; else log="$data/wirefold-services-$n.log"; fi
    (umask 077; : >>"$log.lock")
    exec {STANDIN_LOCK_FD}>>"$log.lock"
    if flock -n "$STANDIN_LOCK_FD"; then
      break
    fi
    exec {STANDIN_LOCK_FD}>&-
    log=""
  done
  if [ -z "$log" ]; then
    echo "No free stand-in log in $data (50 runs at once?)" >&2
    return 1
  fi
  STANDIN_LOG="$log"
  # The stand-in moves its log aside to "<log>.1" when it grows past its bound: both are
  # this run's now.
  : >"$STANDIN_LOG"
  rm -f "$STANDIN_LOG.1"
  chmod 600 "$STANDIN_LOG" "$STANDIN_LOG.lock"
  "$bin" --port 0 --data "$data" >>"$STANDIN_LOG" 2>&1 &
  STANDIN_PID=$!
  STANDIN_PORT=""
  for _ in $(seq 100); do
    STANDIN_PORT="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$STANDIN_LOG" | head -1)"
    [ -n "$STANDIN_PORT" ] && break
    kill -0 "$STANDIN_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$STANDIN_PORT" ]; then
    echo "The local service stand-in did not start; see $STANDIN_LOG" >&2
    stop_standin
    return 1
  fi
}

# Stops the stand-in this run started and lets go of its log.
stop_standin() {
  if [ -n "${STANDIN_PID:-}" ]; then
    kill "$STANDIN_PID" 2>/dev/null || true
    wait "$STANDIN_PID" 2>/dev/null || true
    STANDIN_PID=""
  fi
  if [ -n "${STANDIN_LOCK_FD:-}" ]; then
    exec {STANDIN_LOCK_FD}>&-
    STANDIN_LOCK_FD=""
  fi
}
