#!/usr/bin/env bash
# Regenerates every embedded asset under resources/ from the generators in tools/.
# Deterministic: the same bytes on every run. Needs the encoders of tools/debian-packages-tests.txt.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PALMCREST_BUILD:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target regenerate_assets
