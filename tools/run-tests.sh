#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Palmcrest and runs every test under CTest:
#   1. the fuzz targets, a short run each (clang, AddressSanitizer + UndefinedBehaviorSanitizer);
#   2. the whole test suite built with AddressSanitizer, UndefinedBehaviorSanitizer and
#      LeakSanitizer;
#   3. the whole test suite in the normal build (its CTest summary closes the output).
# PALMCREST_QUICK=1 runs step 3 only. Window tests need an X display: one Xvfb is started here
# when none is set; tests that need a display of their own start their own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
quick="${PALMCREST_QUICK:-0}"

if [ "${PALMCREST_SKIP_INSTALL:-0}" != 1 ]; then
  bash tools/install-debian-packages.sh
fi

xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  display=91
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

# Mesa's software rasterizer starts a thread per core in every GL process; with CTest running
# a process per core as well, that oversubscribes the machine many times over.
export LP_NUM_THREADS="${LP_NUM_THREADS:-4}"

run_suite() {  # run_suite <build dir> <extra cmake args>...
  local build="$1"; shift
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$build" -j "$jobs"
  # Window tests wait for the program with bounded waits: start no test while the machine is
  # already busy, and let the waits stretch.
  PALMCREST_TIMEOUT_SCALE="${PALMCREST_TIMEOUT_SCALE:-4}" \
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --test-load "$jobs" --timeout 1800
}

if [ "$quick" != 1 ]; then
  echo "==== fuzz targets, ${FUZZ_SECONDS:-30} s each"
  bash tools/run-fuzzers.sh
  echo "==== test suite with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_odr_violation=0" \
  LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    run_suite "${PALMCREST_ASAN_BUILD:-build-asan}" -DPALMCREST_SANITIZE=ON -DPALMCREST_BENCH=OFF
fi
echo "==== test suite"
run_suite "${PALMCREST_BUILD:-build}"
