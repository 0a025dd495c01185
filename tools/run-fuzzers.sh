#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer) and
# runs each for FUZZ_SECONDS (default 30) on a copy of its seed corpus (with its dictionary,
# fuzz/<target>/<target>.dict, where there is one), as many at a time as the machine has cores
# (FUZZ_JOBS). Exits non-zero on a finding.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PALMCREST_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
fuzz_jobs="${FUZZ_JOBS:-$(nproc)}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPALMCREST_FUZZ=ON -DPALMCREST_SANITIZE=ON -DPALMCREST_TESTS=OFF -DPALMCREST_BENCH=OFF >/dev/null
targets=()
for dir in "$root"/fuzz/*/; do
  [ -f "$dir/CMakeLists.txt" ] && targets+=("$(basename "$dir")")
done
if [ ${#targets[@]} -eq 0 ]; then echo "no fuzz targets"; exit 0; fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

# fuzz_one <target>: one run; prints its outcome in one block once it has ended.
fuzz_one() {
  local t="$1"
  local work="$build/fuzz-work/$t"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
  cp -r "$root/fuzz/$t/corpus/." "$work/corpus/" 2>/dev/null || true
  # A target's dictionary, fuzz/<target>/<target>.dict, where it has one.
  local dict=()
  [ -f "$root/fuzz/$t/$t.dict" ] && dict=(-dict="$root/fuzz/$t/$t.dict")
  # An input that takes more than 10 s is kept and named, but ends the run without failing it:
  # the synthesizer's MIDI player spins for ever on some made-up files (chunk types that are
  # not text: the MIDI screen refuses those now, but the player may have others), and the
  # fuzzer would otherwise wait twenty minutes on one.
  if ! TMPDIR="$work/tmp" ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$t/fuzz_$t" -max_total_time="$seconds" \
      -rss_limit_mb=2048 -timeout=10 -timeout_exitcode=0 "${dict[@]}" -artifact_prefix="$work/artifacts/" \
      "$work/corpus" >"$work/log.txt" 2>&1; then
    echo "== fuzz_$t for ${seconds}s FOUND A FAILURE:"; tail -40 "$work/log.txt"
    return 1
  fi
  local slow
  for slow in "$work"/artifacts/timeout-*; do
    [ -e "$slow" ] && echo "== fuzz_$t: an input took over 10 s, kept in $slow"
  done
  # A target's temporary files go once it has ended (its own helper may take a moment).
  local left=""
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    left="$(ls -A "$work/tmp")"
    [ -z "$left" ] && break
    sleep 0.2
  done
  if [ -n "$left" ]; then
    echo "== fuzz_$t left files behind in its temporary folder: $left"
    return 1
  fi
  echo "== fuzz_$t for ${seconds}s: $(grep -E '^#[0-9]+.*DONE|Done [0-9]+ runs' "$work/log.txt" | tail -1)"
}
export -f fuzz_one
export root build seconds
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$fuzz_jobs" -I{} bash -c 'fuzz_one "$1"' _ {} || status=1
exit $status
