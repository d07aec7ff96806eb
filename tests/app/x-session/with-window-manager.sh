#!/bin/sh
# Runs a command in the current X session under a window manager, as a user's desktop has
# one: windows get frames and are placed by it. Usage: with-window-manager.sh WM COMMAND...
# The manager is started first and ended afterwards; the command's status is the script's.
# The command itself waits until the manager frames its windows (no guess of how long the
# manager takes to start).
set -u
wm=$1
shift
"$wm" >/dev/null 2>&1 &
wm_pid=$!
"$@"
status=$?
kill "$wm_pid" 2>/dev/null
wait "$wm_pid" 2>/dev/null
exit "$status"
