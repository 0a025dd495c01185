#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Palmcrest and runs every test under CTest.
# Window tests need an X display: one Xvfb is started here when none is set, and tests that
# need a display of their own (with or without a window manager) start their own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${PALMCREST_BUILD:-build}"
jobs="$(nproc)"

if [ "${PALMCREST_SKIP_INSTALL:-0}" != 1 ]; then
  bash tools/install-debian-packages.sh
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"

xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :91 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=:91
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
