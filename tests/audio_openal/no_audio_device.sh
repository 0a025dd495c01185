#!/usr/bin/env bash
# The program on a machine with no usable audio output: OpenAL Soft is given a driver list with
# no driver it has. The program must show the library's message and then the audio start-up
# box (both are also written to standard error), and end. In the sanitizer build LeakSanitizer
# checks the exit for leaks.
set -u
bin="${PALMCREST_BIN:?PALMCREST_BIN is not set}"
artifacts="${PALMCREST_ARTIFACTS:-/tmp}/audio_openal"
mkdir -p "$artifacts"
work="$(mktemp -d)"
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

second_box="Can't initialize DirectMusic objects."
if ! grep -qF "$second_box" "$bin"; then
  echo "SKIP: $bin does not report audio start-up failures yet (no main window linked)"
  exit 77
fi

printf '[general]\ndrivers=no-such-driver\n' > "$work/alsoft.conf"
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
start_xvfb 1024x768x24 || exit 1
xvfb="$XVFB_PID"
export ALSOFT_CONF="$work/alsoft.conf"
unset ALSOFT_DRIVERS
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=${PALMCREST_SOURCE_DIR:-.}/tools/lsan.supp:print_suppressions=0}"

"$bin" 2> "$work/stderr" &
pid=$!
# Each message box waits for its OK: focus the newest window of the program and press Return.
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)"
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" 2>/dev/null && xdotool key Return 2>/dev/null
  fi
  sleep 0.25
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the program is still running after the audio start-up failed"
  xwd -root -display "$DISPLAY" -out "$artifacts/no_audio_device.xwd" 2>/dev/null
  kill "$pid"
  exit 1
fi
wait "$pid"
status=$?
cp "$work/stderr" "$artifacts/no_audio_device.stderr"

failed=0
for text in "DSERR_NODRIVER" "Member function: CDirectMusic::Initialize() " "Line: 142" "$second_box" \
            "Ensure you have a sound device and a running sound server (PipeWire or PulseAudio); to run the viewer silent, start it with ALSOFT_DRIVERS=null."; do
  if ! grep -qF "$text" "$work/stderr"; then
    echo "FAIL: standard error lacks: $text"
    failed=1
  fi
done
# The library's message comes first, then the second box.
first_line="$(grep -nF "DSERR_NODRIVER" "$work/stderr" | head -n 1 | cut -d: -f1)"
second_line="$(grep -nF "$second_box" "$work/stderr" | head -n 1 | cut -d: -f1)"
if [ -n "$first_line" ] && [ -n "$second_line" ] && [ "$first_line" -ge "$second_line" ]; then
  echo "FAIL: the boxes came in the wrong order"
  failed=1
fi
if grep -q "LeakSanitizer" "$work/stderr"; then
  echo "FAIL: leaks at exit"
  failed=1
fi
echo "exit status $status"
[ "$failed" = 0 ] || { cat "$work/stderr"; exit 1; }
echo "PASS"
