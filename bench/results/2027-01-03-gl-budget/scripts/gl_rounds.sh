#!/usr/bin/env bash
# gl_rounds.sh OLD_DIR NEW_DIR OUT_DIR ROUNDS: bench_gl_tarq of two builds,
# interleaved old then new in each round, pinned to CPUs 4-7.
set -u
old=$1; new=$2; out=$3; rounds=$4
mkdir -p "$out"
common=(--benchmark_min_time=0.3 --benchmark_out_format=json)
for r in $(seq 1 "$rounds"); do
  echo "round $r start $(date -u +%T) load $(cut -d' ' -f1 /proc/loadavg)" >> "$out/load.txt"
  taskset -c 4-7 "$old/bench_gl_tarq" "${common[@]}" --benchmark_out="$out/old-$r.json" >/dev/null 2>&1
  taskset -c 4-7 "$new/bench_gl_tarq" "${common[@]}" --benchmark_out="$out/new-$r.json" >/dev/null 2>&1
done
echo "end $(date -u +%T) load $(cut -d' ' -f1 /proc/loadavg)" >> "$out/load.txt"
