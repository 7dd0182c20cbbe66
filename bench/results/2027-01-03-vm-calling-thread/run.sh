#!/bin/bash
# Interleaved old/new rounds on CPUs 0-3 (4 threads is "all").
# From the worktree root; old-src/build holds main c5fb81e (git archive), build/release this branch.
OUT=${OUT:-bench/results/2027-01-03-vm-calling-thread/json}
F='gl/(heightfield|gears|cube)/'
G='^(gears_flat|gears_smooth|gears_smooth_precise|large)/(640x360|1280x720|1920x1080|3840x2160)/'
for r in 1 2 3; do
  for b in old new; do
    if [ $b = old ]; then d=old-src/build; else d=build/release; fi
    taskset -c 0-3 $d/bench/bench_gl_tarq --benchmark_filter="$F" --benchmark_repetitions=5 --benchmark_min_time=0.3 --benchmark_report_aggregates_only=true --benchmark_format=json > "$OUT"/gl_${b}_$r.json 2>/dev/null
    taskset -c 0-3 $d/bench/bench_frame --benchmark_filter="$G" --benchmark_repetitions=5 --benchmark_min_time=0.3 --benchmark_report_aggregates_only=true --benchmark_format=json > "$OUT"/frame_${b}_$r.txt 2>/dev/null
  done
  for t in 1 4; do
    LP_NUM_THREADS=$t taskset -c 0-3 build/release/bench/bench_gl_mesa --benchmark_filter="$F" --benchmark_repetitions=5 --benchmark_min_time=0.3 --benchmark_report_aggregates_only=true --benchmark_format=json > "$OUT"/mesa_${t}_$r.json 2>/dev/null
  done
done
