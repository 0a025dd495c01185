#!/usr/bin/env bash
# Builds the frame benchmark of an earlier commit beside this tree's: a worktree of that commit
# in <folder>/src, this tree's benchmark source and test support copied over its own (so both
# builds measure and draw exactly the same way), built in <folder>/build. Prints the benchmark's
# path.
#
#   bench/render_frame/build_before.sh <commit> <folder>
set -euo pipefail
commit=$1
folder=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tree=$(git -C "$here" rev-parse --show-toplevel)
if [ ! -d "$folder/src" ]; then
  git -C "$tree" worktree add --detach "$folder/src" "$commit" >&2
fi
git -C "$folder/src" checkout --quiet --detach "$commit"
cp "$here/render_frame_bench.cpp" "$folder/src/bench/render_frame/render_frame_bench.cpp"
# The test support the benchmark includes is headers only: they go along as they are.
mkdir -p "$folder/src/tests/support"
cp "$tree"/tests/support/*.h "$folder/src/tests/support/"
# Before the platform layer had a folder of its own, its headers lived under app/.
if [ ! -e "$folder/src/platform/gl_binding.h" ] && [ -e "$folder/src/app/platform/gl_binding.h" ]; then
  sed -i 's|"platform/gl_binding.h"|"app/platform/gl_binding.h"|' "$folder/src/tests/support/gl_presenting.h"
fi
cmake -S "$folder/src" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$folder/build" --target render_frame_bench >&2
echo "$folder/build/bench/render_frame/render_frame_bench"
