#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer) and
# runs each for FUZZ_SECONDS (default 30) on a copy of its seed corpus. Exits non-zero on a finding.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PALMCREST_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPALMCREST_FUZZ=ON -DPALMCREST_SANITIZE=ON -DPALMCREST_TESTS=OFF -DPALMCREST_BENCH=OFF >/dev/null
targets=()
for dir in "$root"/fuzz/*/; do
  [ -f "$dir/CMakeLists.txt" ] && targets+=("$(basename "$dir")")
done
if [ ${#targets[@]} -eq 0 ]; then echo "no fuzz targets"; exit 0; fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}"
status=0
for t in "${targets[@]}"; do
  work="$build/fuzz-work/$t"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
  cp -r "$root/fuzz/$t/corpus/." "$work/corpus/" 2>/dev/null || true
  echo "== fuzz_$t for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$t/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log.txt" 2>&1; then
    echo "fuzz_$t FOUND A FAILURE:"; tail -40 "$work/log.txt"; status=1
  else
    grep -E '^#[0-9]+.*DONE|Done [0-9]+ runs' "$work/log.txt" | tail -1 || true
  fi
done
exit $status
