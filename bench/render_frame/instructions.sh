#!/usr/bin/env bash
# The instructions one run of the frame benchmark executes, per thread, under callgrind (where
# timings on a shared machine are too noisy to tell a few per cent): the main thread (start-up,
# the scene's calls and the rasterizer's vertex work) and the rasterizer's thread (every pixel).
# One rasterizer thread, so that the count does not depend on how the work is shared out.
#
#   bench/render_frame/instructions.sh BENCHMARK [WxH] [frames]    (about 2 to 5 minutes)
#
# Prints "main=<instructions> rasterizer=<instructions>". Runs on an Xvfb display of its own; pin
# it with taskset to run several side by side.
set -euo pipefail
benchmark=$1
size=${2:-800x600}
frames=${3:-10}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../tests/support/xvfb.sh"
XVFB_PID=""
out=$(mktemp -d)
trap 'if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi; rm -rf "$out"' EXIT
start_xvfb 2560x1600x24
LP_NUM_THREADS=1 valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out/cg" \
  "$benchmark" --size "$size" --record "$frames" >/dev/null 2>"$out/log"
count() { sed -n 's/^summary: //p' "$out/cg-0$1"; }
echo "main=$(count 1) rasterizer=$(count 2)"
