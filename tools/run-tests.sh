#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Palmcrest and runs every test under CTest:
#   1. the fuzz targets, a short run each (clang, AddressSanitizer + UndefinedBehaviorSanitizer);
#   2. the whole test suite built with AddressSanitizer, UndefinedBehaviorSanitizer and
#      LeakSanitizer;
#   3. on CI (CI=true) or when PALMCREST_PACKAGE_CHECK=1: the Debian package, built, checked,
#      installed, run, and removed again (tools/ci-package.sh; it installs into the system);
#   4. the whole test suite in the normal build (its CTest summary closes the output).
# Before all of them, every C and C++ source is checked against .clang-format
# (tools/check-format.sh). PALMCREST_QUICK=1 runs that check and step 4 only. Window tests need
# an X display: one Xvfb is started here when none is set; tests that need a display of their
# own start their own.
#
# Every stage prints its wall time, and a table of them closes the run, so that a slow stage
# shows in the log. The machine may have as few as two cores: the tests run one per core, each
# with one rasterizer thread, so that nothing waits for a load average to fall.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
quick="${PALMCREST_QUICK:-0}"

run_started=$SECONDS
stage_times=()
stage() {  # stage <name> <command>...: runs the command as one timed stage
  local name="$1"; shift
  local started=$SECONDS
  echo "==== $name"
  "$@"
  local took=$((SECONDS - started))
  echo "==== $name: ${took} s"
  stage_times+=("$(printf '%6d s  %s' "$took" "$name")")
}
print_stage_times() {
  echo "==== wall time of each stage"
  printf '%s\n' "${stage_times[@]}"
  printf '%6d s  in all\n' "$((SECONDS - run_started))"
}

if [ "${PALMCREST_SKIP_INSTALL:-0}" != 1 ]; then
  stage "Debian packages" bash tools/install-debian-packages.sh --tests
fi

# The tests' own starter, which needs nothing built (Xvfb, xdpyinfo and python3 come with the
# packages above).
. tests/support/xvfb.sh
XVFB_PID=""
cleanup() { if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_xvfb 1280x1024x24
fi

# Mesa's software rasterizer starts a thread per core in every GL process; CTest already runs a
# test per core, so each test's rasterizer gets one thread (tests that want more say so).
export LP_NUM_THREADS="${LP_NUM_THREADS:-1}"
# Window tests wait for the program with bounded waits, which a busy machine may stretch.
export PALMCREST_TIMEOUT_SCALE="${PALMCREST_TIMEOUT_SCALE:-4}"

build() {  # build <build dir> <extra cmake args>...
  local dir="$1"; shift
  # The tests and benchmarks are switched on here, whatever an earlier configure of the same
  # folder (README's first command, say) left in its cache.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALMCREST_TESTS=ON \
    -DPALMCREST_BENCH=ON "$@"
  cmake --build "$dir" -j "$jobs"
}
suite() {  # suite <build dir>: every test, a test per core; the longest start first. A suite
  # that finds no test fails.
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs" --timeout 1800
}
asan_suite() (  # asan_suite <build dir>: the same with the sanitizers' settings
  # gcc 12's LeakSanitizer follows the dynamic TLS blocks glibc hands out through
  # __tls_get_addr, and on a fresh Debian 12 it recorded one with a nonsense range in the GL
  # tests' main thread, which its leak check then read and crashed on ("Tracer caught signal
  # 11") after every test had passed. It scans the threads' static TLS and stacks all the same.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_odr_violation=0:intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  suite "$1"
)

# Seconds, and a misformatted file fails the run before anything is built.
stage "source format" bash tools/check-format.sh
if [ "$quick" != 1 ]; then
  stage "fuzz targets, ${FUZZ_SECONDS:-30} s each" bash tools/run-fuzzers.sh
  asan_build="${PALMCREST_ASAN_BUILD:-build-asan}"
  stage "sanitizer build" build "$asan_build" -DPALMCREST_SANITIZE=ON -DPALMCREST_BENCH=OFF
  stage "test suite with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer" asan_suite "$asan_build"
fi
normal_build="${PALMCREST_BUILD:-build}"
stage "normal build" build "$normal_build"
if [ "$quick" != 1 ] && { [ "${CI:-}" = true ] || [ "${PALMCREST_PACKAGE_CHECK:-0}" = 1 ]; }; then
  stage "Debian package" bash tools/ci-package.sh "${PALMCREST_PACKAGE_BUILD:-build-package}"
fi
print_stage_times
# The last stage's own summary closes the output; CTest gives its wall time.
echo "==== test suite"
suite "$normal_build"
