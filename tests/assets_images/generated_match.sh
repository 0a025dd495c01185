#!/usr/bin/env bash
# Compares the assets a PALMCREST_GENERATE_ASSETS build made in its build folder, byte for
# byte, with the committed ones; also fails on a committed asset the build did not make.
# Usage: generated_match.sh <generated folder> <committed resources folder>
set -euo pipefail
generated="$1"; committed="$2"
status=0
made=$(cd "$generated" && find . -type f ! -name '*.manifest' | sort)
[ -n "$made" ] || { echo "the build made no asset in $generated"; exit 1; }
for file in $made; do
  if ! cmp -s "$generated/$file" "$committed/$file"; then
    echo "differs from the committed file: $file"
    status=1
  fi
done
for file in $(cd "$committed" && find images icons sounds -type f | sed 's|^|./|' | sort); do
  [ -f "$generated/$file" ] || { echo "committed but not made by the build: $file"; status=1; }
done
[ "$status" = 0 ] && echo "$(echo "$made" | wc -l) assets made by the build match the committed ones"
exit "$status"
