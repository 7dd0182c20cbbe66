#!/usr/bin/env bash
set -u
out=$1; rounds=$2
mkdir -p "$out"
F='^(frame|gears_flat|gears_smooth|large)/'
for r in $(seq 1 "$rounds"); do
  echo "round $r start $(date -u +%T) load $(cut -d' ' -f1 /proc/loadavg)" >> "$out/load.txt"
  BENCH_EVERY_COUNT=1 taskset -c 0-14 /tmp/wt24-after3/bench_frame --benchmark_filter="$F" --benchmark_min_time=0.1 --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out_format=json --benchmark_out="$out/after-$r.json" >/dev/null 2>&1
done
echo "end $(date -u +%T) load $(cut -d' ' -f1 /proc/loadavg)" >> "$out/load.txt"
