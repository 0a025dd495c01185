#!/usr/bin/env bash
# Runs the image generators into a fresh folder and compares what they write, byte for byte,
# with the committed files; also fails on a committed picture no generator writes any more.
# Usage: regenerate_matches.sh <resources folder> <scratch folder> <generator>...
set -euo pipefail
resources="$1"; scratch="$2"; shift 2
rm -rf "$scratch"
mkdir -p "$scratch"
for generator in "$@"; do
  "$generator" "$scratch" >/dev/null
done
status=0
written=$(cd "$scratch" && find . -type f | sort)
[ -n "$written" ] || { echo "the generators wrote nothing"; exit 1; }
for file in $written; do
  if ! cmp -s "$scratch/$file" "$resources/$file"; then
    echo "differs from the committed file: $file"
    status=1
  fi
done
committed=$(cd "$resources" && find images icons -type f | sed 's|^|./|' | sort)
for file in $committed; do
  [ -f "$scratch/$file" ] || { echo "committed but not generated: $file"; status=1; }
done
[ "$status" = 0 ] && echo "$(echo "$written" | wc -l) files regenerate identically"
exit "$status"
