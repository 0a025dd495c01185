#!/usr/bin/env bash
# Compares a folder of files a build or a generator made, byte for byte, with the committed
# ones, and fails on a committed file that was not made. The committed side is the FOLDERs
# named under <committed> (all of it when none is named); manifests the build copies are not
# assets and are left out.
# Usage: same_files.sh <made folder> <committed folder> [FOLDER...]
set -euo pipefail
made_root="$1"; committed_root="$2"; shift 2
status=0
made=$(cd "$made_root" && find . -type f ! -name '*.manifest' | sort)
[ -n "$made" ] || { echo "nothing was made in $made_root"; exit 1; }
for file in $made; do
  if ! cmp -s "$made_root/$file" "$committed_root/$file"; then
    if [ -f "$committed_root/$file" ]; then
      echo "differs from the committed file: $file"
    else
      echo "made but not committed: $file"
    fi
    status=1
  fi
done
committed=$(cd "$committed_root" && find "${@:-.}" -type f ! -name '*.manifest' | sed 's|^\./||; s|^|./|' | sort)
for file in $committed; do
  [ -f "$made_root/$file" ] || { echo "committed but not made: $file"; status=1; }
done
[ "$status" = 0 ] && echo "$(echo "$made" | wc -l) files made match the committed ones"
exit "$status"
