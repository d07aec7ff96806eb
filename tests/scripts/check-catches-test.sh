#!/usr/bin/env bash
# The catch check passes on this tree, flags each way a handler can swallow an error, and
# lets each way of handling, reporting or passing one on through.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CHECK="$ROOT/scripts/check-catches.sh"
. "$ROOT/scripts/python.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail=0

# check <swallows|handles> <what> <function body>: one file holding the body, checked alone.
check() {
  rm -rf "$WORK/t"; mkdir -p "$WORK/t/src/x"
  printf 'int f(int v)\n{\n%s\n}\n' "$3" > "$WORK/t/src/x/F.cpp"
  local out rc=0
  out="$(bash "$CHECK" "$WORK/t" 2>&1)" || rc=$?
  if [ "$1" = swallows ] && { [ $rc -eq 0 ] || ! grep -qF "src/x/F.cpp:" <<<"$out"; }; then
    echo "FAILED: $2: not flagged"; echo "$out"; fail=1; return
  fi
  if [ "$1" = handles ] && [ $rc -ne 0 ]; then
    echo "FAILED: $2: flagged"; echo "$out"; fail=1; return
  fi
  echo "ok: $2"
}

if out="$(bash "$CHECK" "$ROOT" 2>&1)"; then echo "ok: this checkout"; else echo "FAILED: this checkout"; echo "$out"; fail=1; fi

check swallows "an empty handler" 'try { g(); } catch (...) {}'
check swallows "a handler with only a comment" $'try { g(); } catch (const std::exception&) {\n  // nothing to do\n  /* really */\n}'
check swallows "a bare return" 'try { g(); } catch (...) { return; }'
check swallows "a return of a fallback value" 'try { return g(); } catch (const E& e) { return -1; }'
check swallows "a return of a braced value" 'try { return g(); } catch (...) { return {}; }'
check swallows "a lone continue" 'for (;;) { try { g(); } catch (...) { continue; } }'
check swallows "a lone break" 'for (;;) { try { g(); } catch (...) { break; } }'
check swallows "the second of two handlers" 'try { g(); } catch (const E& e) { log(e); } catch (...) { }'
check swallows "a handler after a string holding braces" $'try { s = "}{"; c = \'{\'; } catch (...) {}'
check swallows "a nested try's handler" 'try { try { g(); } catch (...) {} } catch (...) { log(); }'
check swallows "a handler after a raw string" $'try { s = R"x( catch (...) { log(); } )x"; } catch (...) {}'

check handles "a handler that logs" 'try { g(); } catch (...) { LogHandledException(QStringLiteral("f")); }'
check handles "a handler that logs and returns" 'try { return g(); } catch (...) { log(); return -1; }'
check handles "a handler that rethrows" 'try { g(); } catch (...) { throw; }'
check handles "a return made from the caught exception" 'try { return g(); } catch (const E& e) { return e.Code(); }'
check handles "handlers of a rethrown held exception" 'try { std::rethrow_exception(p); } catch (const E& e) { return 1; } catch (...) { }'
check handles "handlers of the rethrown handled exception" 'try { throw; } catch (const E&) { return 1; } catch (...) { return 0; }'
check handles "catch words in comments and strings" $'// catch (...) {}\ns = "catch (...) {}";\nreturn v;'

exit $fail
