#!/usr/bin/env bash
# Paired rounds of bench_gl_tarq: main's build (49f19c6, from git archive,
# in build/old-src) and this branch's, in turn, pinned to CPUs 8-11.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
O="$root/build/old-src/build/release/bench/bench_gl_tarq"
N="$root/build/release/bench/bench_gl_tarq"
for r in 1 2 3 4 5; do
  for k in old new; do
    b=$O; [ $k = new ] && b=$N
    taskset -c 8-11 "$b" --benchmark_min_time=0.3 --benchmark_out_format=json --benchmark_out="$here/pairs/$k-$r.json" >/dev/null 2>&1
  done
  echo "round $r done $(cut -d' ' -f1 /proc/loadavg)"
done
python3 "$here/table.py" > "$here/pairs.md"
