#!/usr/bin/env bash
# Checks that every C and C++ source git tracks is formatted as .clang-format says; prints the
# places that are not and exits non-zero. With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
format="${CLANG_FORMAT:-clang-format}"
mapfile -t sources < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if [ "${1:-}" = --fix ]; then
  "$format" -i "${sources[@]}"
  exit 0
fi
if "$format" --dry-run -Werror "${sources[@]}"; then
  echo "${#sources[@]} sources formatted as .clang-format says"
else
  echo "some sources are not formatted as .clang-format says: run tools/check-format.sh --fix" >&2
  exit 1
fi
