#!/usr/bin/env bash
# frame_rounds.sh OLD_DIR NEW_DIR OUT_DIR ROUNDS: bench_frame's mesh scenes
# and demo frame at 1 and 4 threads, two builds interleaved old then new in
# each round, pinned to CPUs 4-7 (BENCH_EVERY_COUNT=1 registers j4).
set -u
old=$1; new=$2; out=$3; rounds=$4
mkdir -p "$out"
F='^(frame|gears_flat|gears_smooth|gears_smooth_precise|large)/[0-9x]+/j(1|4)/'
common=(--benchmark_filter="$F" --benchmark_min_time=0.1 --benchmark_repetitions=3
  --benchmark_report_aggregates_only=true --benchmark_out_format=json)
for r in $(seq 1 "$rounds"); do
  echo "round $r start $(date -u +%T) load $(cut -d' ' -f1 /proc/loadavg)" >> "$out/load.txt"
  BENCH_EVERY_COUNT=1 taskset -c 4-7 "$old/bench_frame" "${common[@]}" --benchmark_out="$out/old-$r.json" >/dev/null 2>&1
  BENCH_EVERY_COUNT=1 taskset -c 4-7 "$new/bench_frame" "${common[@]}" --benchmark_out="$out/new-$r.json" >/dev/null 2>&1
done
echo "end $(date -u +%T) load $(cut -d' ' -f1 /proc/loadavg)" >> "$out/load.txt"
