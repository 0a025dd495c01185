#!/usr/bin/env bash
# The benchmark report: every benchmark of bench/ in one run, one after the other on this
# machine, in a build of its own (RelWithDebInfo, no sanitizers), with the machine described
# first. bench/README.md holds the figures of one such run beside the targets.
#
# Usage: bench/report.sh [build folder]   (default build-bench; output also in <build>/bench-report.txt)
#   PALMCREST_BENCH_BEFORE=<an earlier build's palmcrest> adds the processor per frame against it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALMCREST_SANITIZE=OFF \
  -DPALMCREST_BENCH=ON >/dev/null
cmake --build "$build" --target palmcrest palmcrest_frame_probe palmcrest_compile_probe render_frame_bench \
  audio_startup_bench music_bench >/dev/null

report="$build/bench-report.txt"
{
  echo "== machine"
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
  echo "load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "commit: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo
  echo "== spine: start-up, paced frame interval, processor share (the real program, 10 s per phase)"
  cmake --build "$build" --target run_spine_bench 2>&1 | grep -vE '^\[[0-9]+/[0-9]+\]|^ninja:'
  echo
  echo "== render frame: the scene's frame against a bare clear-and-swap frame (unpaced)"
  cmake --build "$build" --target run_render_frame_bench 2>&1 | grep -vE '^\[[0-9]+/[0-9]+\]|^ninja:'
  echo
  echo "== audio: start-up, memory, the mixer's processor share (null output)"
  cmake --build "$build" --target run_audio_startup_bench 2>&1 | grep -vE '^\[[0-9]+/[0-9]+\]|^ninja:'
  echo
  echo "== targets: each figure beside its target, one line each (bench/targets.py FIGURE)"
  targets=(python3 "$root/bench/targets.py" "$build")
  # Peak resident memory, start, first menu, 10 s, sound on, Music off: <= 160 MiB.
  "${targets[@]}" memory
  # The same with Music on and the default soundfont: <= 175 MiB.
  "${targets[@]}" memory-music-on
  # The first scene frame from the process's start: <= 250 ms cold, <= 150 ms warm.
  "${targets[@]}" first-frame
  # The music's first note, from the Music on command: <= 300 ms.
  "${targets[@]}" first-note
  # Processor per frame, paced, against an earlier build: <= 0.80 x at both sizes, 28 ms held.
  "${targets[@]}" frame-cost ${PALMCREST_BENCH_BEFORE:+--before "$PALMCREST_BENCH_BEFORE"}
} | tee "$report"
echo "report written to $report"
