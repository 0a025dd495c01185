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
echo PASSED
