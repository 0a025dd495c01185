# Sourced by window test scripts: start_xvfb SCREEN starts Xvfb on a free display, exports
# DISPLAY and sets XVFB_PID once the server answers clients.
# -noreset: an X server resets when its last client leaves and refuses connections while it
# does; without it the program, connecting just after the readiness probe left, sometimes
# finds no display when many tests start at once.
start_xvfb() {
  local screen="${1:-1024x768x24}" fdfile number
  fdfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 600); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  number="$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  if [ -z "$number" ]; then echo "Xvfb did not start" >&2; return 1; fi
  for _ in $(seq 600); do
    if DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$number"
      return 0
    fi
    sleep 0.05
  done
  echo "Xvfb on :$number did not answer" >&2
  return 1
}
