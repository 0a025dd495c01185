#!/usr/bin/env bash
# GL calls per scene frame of one or more builds of the frame benchmark, side by side: each runs
# `--record 20` and `--record 40` (warm-up and bare frames alike in both) under the counter,
# and the difference over the 20 extra scene frames is printed per frame. Needs a display.
#
#   bench/gl_calls/per_frame.sh COUNTER.so BENCHMARK [BENCHMARK...]
set -euo pipefail
counter=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
k=0
for bench in "$@"; do
  for n in 20 40; do
    GL_CALLS_OUT="$work/$k-$n" LD_PRELOAD="$counter" LP_NUM_THREADS=1 ALSOFT_DRIVERS=null "$bench" --record "$n" >/dev/null
  done
  k=$((k + 1))
done
python3 - "$work" "$#" "$@" <<'PY'
import sys
work, count, benches = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def read(path):
    return {name: int(value) for name, value in (line.split() for line in open(path))}
columns = []
for k in range(count):
    a, b = read("%s/%d-20" % (work, k)), read("%s/%d-40" % (work, k))
    columns.append({name: (b.get(name, 0) - a.get(name, 0)) / 20 for name in set(a) | set(b)})
names = ["get", "state"] + sorted(set().union(*columns) - {"get", "state"})
print("| per scene frame | " + " | ".join(benches) + " |")
print("|---|" + "---|" * count)
for name in names:
    print("| %s | %s |" % (name, " | ".join("%.1f" % c.get(name, 0) for c in columns)))
PY
