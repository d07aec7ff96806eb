#!/usr/bin/env bash
# The recording check passes on this tree, flags a recording outside the edit session and
# the undo manager unless its file holds it, asks for a held figure to be lowered once the
# file has fewer, and counts the announcing callback members it prints.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CHECK="$ROOT/scripts/check-recording.sh"
. "$ROOT/scripts/python.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail=0

# check <flagged|passes> <what> <file below src/> <function body> [held list]
check() {
  rm -rf "$WORK/t"; mkdir -p "$WORK/t/src/$(dirname "$3")"
  printf 'void f()\n{\n%s\n}\n' "$4" > "$WORK/t/src/$3"
  printf '%s\n' "${5:-}" > "$WORK/held.txt"
  local out rc=0
  out="$(RECORDING_HELD="$WORK/held.txt" bash "$CHECK" "$WORK/t" 2>&1)" || rc=$?
  if [ "$1" = flagged ] && [ $rc -eq 0 ]; then
    echo "FAILED: $2: not flagged"; echo "$out"; fail=1; return
  fi
  if [ "$1" = passes ] && [ $rc -ne 0 ]; then
    echo "FAILED: $2: flagged"; echo "$out"; fail=1; return
  fi
  echo "ok: $2"
}

if out="$(bash "$CHECK" "$ROOT" 2>&1)"; then echo "ok: this checkout"; else echo "FAILED: this checkout"; echo "$out"; fail=1; fi

check flagged "a command handed to the undo manager" x/A.cpp 'FPageWorker->GetUndoManager()->AddCommand(std::move(cmd));'
check flagged "a command handed to a sink" x/A.cpp 'sink->AddCommand(std::move(cmd));'
check flagged "a group recording its own change" x/A.cpp 'AddUndo(std::move(cmd));'
check flagged "a recording routine" x/A.cpp 'RecordUndo(canvas, std::move(cmd));'
check flagged "an add recorded after the fact" x/A.cpp 'AddComAddUndo(com);'
check flagged "an owner's own record" x/A.cpp 'sink->AddOwnRecord(std::move(cmd));'
check flagged "more than the file holds" x/A.cpp $'AddUndo(std::move(a));\nAddUndo(std::move(b));' 'x/A.cpp 1'
check flagged "a held figure above what the file has" x/A.cpp 'AddUndo(std::move(a));' 'x/A.cpp 2'
check flagged "a held file that has none" x/A.cpp 'Push(std::move(a));' 'x/A.cpp 1'

check passes "what the file holds" x/A.cpp $'AddUndo(std::move(a));\nAddUndo(std::move(b));' 'x/A.cpp 2 # still to go'
check passes "the edit session" components/model/UEditSession.cpp 'FSink->AddCommand(std::move(cmd));'
check passes "the undo manager" editor/canvas/UUndoManager.cpp 'FCurrentPage->AddCommand(std::move(cmd));'
check passes "a push through the session" x/A.cpp 'session->Push(std::move(cmd));'
check passes "a step of several commands being filled" x/A.cpp $'auto step = std::make_unique<TCmdArray>();\nstep->AddCommand(std::move(cmd));\nAStep.AddCommand(std::move(gone));\nvoid g(TCmdArray& AStep);'
check flagged "a step handed over after it was filled" x/A.cpp $'auto step = std::make_unique<TCmdArray>();\nstep->AddCommand(std::move(cmd));\nsink->AddCommand(std::move(step));'
check passes "a declaration and a definition" x/A.h $'}\nvoid AddCommand(std::unique_ptr<TCommandBase> A) override;\nvoid TSink::AddCommand(std::unique_ptr<TCommandBase> A)\n{'
check passes "recording words in comments and strings" x/A.cpp $'// AddUndo(std::move(a));\n/* RecordUndo(c, x); */\nLog("AddCommand(x)");'

# The announcing members are counted: two here, a plain callback parameter not.
rm -rf "$WORK/t"; mkdir -p "$WORK/t/src/x"
printf 'struct A {\n  std::function<void(int)> OnChange;\n  std::function<void()> OnDone = nullptr;\n  void Set(std::function<void()> AOnly);\n};\n' > "$WORK/t/src/x/A.h"
out="$(RECORDING_HELD=/dev/null bash "$CHECK" "$WORK/t" 2>&1)"
if grep -q "announcing std::function members (On...): 2$" <<<"$out"; then echo "ok: announcing members counted"; else echo "FAILED: announcing members counted"; echo "$out"; fail=1; fi

exit $fail
