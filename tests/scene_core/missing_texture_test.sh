#!/usr/bin/env bash
# The program built without the sky's top bitmap: exactly one error message, naming the loader
# and its line, then the program ends and no window remains. Runs on its own Xvfb display
# (tests/support/run_under_xvfb.sh); $1 is the program.
set -uo pipefail
program="$1"
expected="Error: LoadImageResource failed in method: tool::LoadTexture line: 257"
log="$(mktemp)"
trap 'rm -f "$log"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null' EXIT

"$program" 2>"$log" &
pid=$!
# The message is written to standard error when its box opens.
for _ in $(seq 200); do
  grep -q "^Error:" "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
# Dismiss the box (focused first: GTK ignores keys sent to an unfocused window).
for _ in $(seq 20); do
  kill -0 "$pid" 2>/dev/null || break
  for window in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    xdotool windowfocus --sync "$window" key Return 2>/dev/null || true
  done
  sleep 0.5
done
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the program is still running after its error" >&2
  exit 1
fi
wait "$pid"
status=$?
pid=""

errors="$(grep -c "^Error:" "$log" || true)"
if [ "$errors" != 1 ] || ! grep -qxF "$expected" "$log"; then
  echo "FAIL: expected exactly one line '$expected', got:" >&2
  cat "$log" >&2
  exit 1
fi
if [ -n "$(xdotool search --onlyvisible --name '.' 2>/dev/null)" ]; then
  echo "FAIL: a window remains after the program ended" >&2
  exit 1
fi
echo "one message, program ended with status $status, no window left"
