#!/usr/bin/env bash
# Runs the sound generator and compares what it writes with the committed files, byte for
# byte. Skipped (exit 77) when this machine's libsndfile cannot encode GSM 6.10 or MP3.
set -uo pipefail
generator="$1"
committed="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

"$generator" "$out"
status=$?
if [ "$status" -eq 77 ]; then
  echo "SKIPPED: the generator cannot encode on this machine (see its message above)"
  exit 77
fi
[ "$status" -eq 0 ] || { echo "FAIL: the generator exited with $status"; exit 1; }

fail=0
for made in "$out"/*; do
  name="$(basename "$made")"
  if [ ! -f "$committed/$name" ]; then
    echo "FAIL: $name is generated but not committed"; fail=1
  elif ! cmp "$made" "$committed/$name"; then
    echo "FAIL: $name differs from the committed file"; fail=1
  fi
done
for kept in "$committed"/*; do
  [ -f "$out/$(basename "$kept")" ] || { echo "FAIL: $(basename "$kept") is committed but no longer generated"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "all $(ls "$out" | wc -l) sound files match"
exit "$fail"
