#!/bin/bash
# interleaved old/new rounds, pinned to 0-3
set -e
R=${ROUNDS:-3}
OLD=/work/wt-26a/build-old/src/build/release/bench
NEW=/work/wt-26a/build/release/bench
for r in $(seq 1 $R); do
  for v in old new; do
    d=$OLD; [ $v = new ] && d=$NEW
    taskset -c 0-3 $d/bench_gl_tarq --benchmark_format=json --benchmark_out=/tmp/b26/gl_${v}_$r.json --benchmark_out_format=json > /dev/null 2>/tmp/b26/gl_${v}_$r.err
    taskset -c 0-3 $d/bench_frame --benchmark_filter='^(large|gears_flat|gears_smooth|gears_smooth_precise)/' --benchmark_out=/tmp/b26/fr_${v}_$r.json --benchmark_out_format=json > /dev/null 2>/tmp/b26/fr_${v}_$r.err
  done
done
echo finished
