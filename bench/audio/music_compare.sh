#!/usr/bin/env bash
# The music of two builds side by side: an earlier commit's backend (a worktree of it in
# <folder>/src with this tree's music benchmark copied in, built in <folder>/build) and this
# tree's (<build>, default build). Renders the whole piece through each and compares the bytes,
# then times Music on to the first note, the builds alternating, warm and with the soundfont's
# pages dropped from the page cache (cold).
#
#   bench/audio/music_compare.sh <commit> <folder> [build] [rounds, default 5]
set -euo pipefail
commit=$1
folder=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tree=$(git -C "$here" rev-parse --show-toplevel)
build=${3:-$tree/build}
rounds=${4:-5}
if [ ! -d "$folder/src" ]; then
  git -C "$tree" worktree add --detach "$folder/src" "$commit" >&2
fi
git -C "$folder/src" checkout --quiet --detach "$commit"
cp "$here/music_bench.cpp" "$here/CMakeLists.txt" "$folder/src/bench/audio/"
cmake -S "$folder/src" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$folder/build" --target music_bench >/dev/null
cmake --build "$build" --target music_bench >/dev/null
before=$folder/build/bench/audio/music_bench
after=$build/bench/audio/music_bench

"$before" render "$folder/before.raw"
"$after" render "$folder/after.raw"
if cmp -s "$folder/before.raw" "$folder/after.raw"; then
  echo "the whole piece: $(stat -c %s "$folder/after.raw") bytes, identical"
else
  echo "the whole piece DIFFERS: $(cmp "$folder/before.raw" "$folder/after.raw" | head -1)"
fi

for kind in warm cold; do
  for round in $(seq "$rounds"); do
    for side in before after; do
      program=$before
      [ "$side" = after ] && program=$after
      arg=""
      [ "$kind" = cold ] && arg=cold
      echo "$kind $side $round $(ALSOFT_DRIVERS= "$program" first-note $arg)"
    done
  done
done
