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

bash "$(dirname "$0")/../support/same_files.sh" "$out" "$committed"
