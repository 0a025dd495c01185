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
exec bash "$(dirname "$0")/../support/same_files.sh" "$scratch" "$resources" images icons
