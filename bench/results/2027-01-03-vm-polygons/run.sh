#!/bin/bash
# Interleaved rounds: main's build (old) and this branch's (new), then llvmpipe.
set -u
OUT=/work/wt-25v/bench/results/2027-01-03-vm-polygons
mkdir -p $OUT
rm -f $OUT/*.json
OLD=/tmp/base25v/build/release/bench
NEW=/work/wt-25v/build/release/bench
R=${ROUNDS:-5}
FF='^gears_(flat|smooth|smooth_precise)/[0-9x]+/j1/'
LF='^lp_gears_(flat|smooth)/[0-9x]+/j1/'
A="--benchmark_min_time=0.3 --benchmark_out_format=json"
{
echo "date: $(date -u '+%F %T UTC')"; echo "host: $(hostname -s), $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(nproc --all) CPUs"
echo "old: main 12eb535 (/tmp/base25v), new: $(git -C /work/wt-25v rev-parse --short HEAD)"
echo "pinned: taskset -c 11-14; rounds $R"; echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
} > $OUT/run.txt
for r in $(seq 1 $R); do
  echo "round $r load $(cut -d' ' -f1 /proc/loadavg)" >> $OUT/run.txt
  for side in old new; do
    B=$OLD; [ $side = new ] && B=$NEW
    taskset -c 11-14 $B/bench_frame --benchmark_filter="$FF" $A --benchmark_out=$OUT/frame-$side-$r.json >/dev/null 2>&1
    taskset -c 11-14 $B/bench_gl_tarq --benchmark_filter='threads:1/' $A --benchmark_out=$OUT/gl-$side-$r.json >/dev/null 2>&1
    taskset -c 11-14 $B/bench_gl_tarq --benchmark_filter='threads:4/' $A --benchmark_out=$OUT/gl4-$side-$r.json >/dev/null 2>&1
  done
  LP_NUM_THREADS=1 taskset -c 11-14 $NEW/bench_frame --benchmark_filter="$LF" $A --benchmark_out=$OUT/frame-lp-$r.json >/dev/null 2>&1
  LP_NUM_THREADS=1 taskset -c 11-14 $NEW/bench_gl_mesa $A --benchmark_out=$OUT/gl-lp1-$r.json >/dev/null 2>&1
  LP_NUM_THREADS=4 taskset -c 11-14 $NEW/bench_gl_mesa $A --benchmark_out=$OUT/gl-lp4-$r.json >/dev/null 2>&1
done
echo "end: $(date -u '+%T UTC') load $(cut -d' ' -f1-3 /proc/loadavg)" >> $OUT/run.txt
