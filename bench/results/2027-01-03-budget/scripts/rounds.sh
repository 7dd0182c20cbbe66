#!/usr/bin/env bash
# rounds.sh OUT_DIR ROUNDS: interleaved before/after runs of bench_frame
set -u
out=$1; rounds=$2
mkdir -p "$out"
F='^(frame|gears_flat|gears_smooth|gears_smooth_precise|large)/[0-9x]+/j(1|15)/'
common=(--benchmark_min_time=0.1 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_out_format=json)
for r in $(seq 1 "$rounds"); do
  echo "round $r start $(date -u +%T) load $(cut -d' ' -f1 /proc/loadavg)" >> "$out/load.txt"
  taskset -c 0-14 /tmp/wt24-before/build/bench/bench_frame --benchmark_filter="$F" "${common[@]}" --benchmark_out="$out/before-$r.json" >/dev/null 2>&1
  taskset -c 0-14 /tmp/wt24-after3/bench_frame --benchmark_filter="$F|^lp_" "${common[@]}" --benchmark_out="$out/after-$r.json" >/dev/null 2>&1
  LP_NUM_THREADS=1 taskset -c 0-14 /tmp/wt24-after3/bench_frame --benchmark_filter="^lp_" "${common[@]}" --benchmark_out="$out/lp1-$r.json" >/dev/null 2>&1
done
echo "end $(date -u +%T) load $(cut -d' ' -f1 /proc/loadavg)" >> "$out/load.txt"
