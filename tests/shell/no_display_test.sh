#!/usr/bin/env bash
# Without an X display the program says so on standard error and ends with status 1.
set -uo pipefail
for display in "" ":999" "nohost.invalid:0"; do
  err="$(env -u DISPLAY ${display:+DISPLAY=$display} ALSOFT_DRIVERS=null XDG_CONFIG_HOME="$(mktemp -d)" \
    timeout 20 "$PALMCREST_BIN" 2>&1 >/dev/null)"
  rc=$?
  echo "DISPLAY='$display': status $rc: $err"
  if [ "$rc" -ne 1 ]; then echo "FAILED: expected status 1"; exit 1; fi
  if ! grep -q "cannot open the X display" <<<"$err"; then echo "FAILED: no clear message"; exit 1; fi
done
# No control character of the program's name or of DISPLAY reaches the terminal (ESC, BEL, the
# 8-bit CSI 0x9b and its UTF-8 form).
hostile_name=$'/x/pal\e[31mcrest\a\x9b\xc2\x9b'
for display in $':\e[31m9\a99' $':9\x9b99'; do
  err="$(env -u DISPLAY DISPLAY="$display" ALSOFT_DRIVERS=null XDG_CONFIG_HOME="$(mktemp -d)" \
    timeout 20 bash -c 'exec -a "$1" "$PALMCREST_BIN"' _ "$hostile_name" 2>&1 >/dev/null)"
  rc=$?
  printf 'hostile name and DISPLAY: status %d: %q\n' "$rc" "$err"
  if [ "$rc" -ne 1 ]; then echo "FAILED: expected status 1"; exit 1; fi
  if printf '%s' "$err" | LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]\|\x9b\|\xc2\x9b'; then
    echo "FAILED: a control character reached the terminal"; exit 1
  fi
  if ! grep -q "pal?\[31mcrest?" <<<"$err"; then echo "FAILED: the name not shown with '?'"; exit 1; fi
done
echo PASSED
