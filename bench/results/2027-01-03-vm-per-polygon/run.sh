#!/bin/bash
# Interleaved old/new rounds on CPUs 4-8.
# From the worktree root; build-old/build holds main 273cb02 (git archive), build/release this branch.
OUT=${OUT:-bench/results/2027-01-03-vm-per-polygon/json}
F='gl/(heightfield|gears|cube)/(1280x720|1920x1080)/|gl/heightfield/3840x2160/'
G='^(gears_flat|gears_smooth|gears_smooth_precise|lp_gears_flat|lp_gears_smooth)/(640x360|1280x720)/'
for r in 1 2 3; do
  for b in old new; do
    if [ $b = old ]; then d=build-old/build; else d=build/release; fi
    taskset -c 4-8 $d/bench/bench_gl_tarq --benchmark_filter="$F" --benchmark_repetitions=5 --benchmark_min_time=0.3 --benchmark_report_aggregates_only=true --benchmark_format=json > "$OUT"/gl_${b}_$r.json 2>/dev/null
    taskset -c 4-8 $d/bench/bench_frame --benchmark_filter="$G" --benchmark_repetitions=5 --benchmark_min_time=0.3 --benchmark_report_aggregates_only=true --benchmark_format=json > "$OUT"/frame_${b}_$r.txt 2>/dev/null
  done
  for t in 1 5; do
    LP_NUM_THREADS=$t taskset -c 4-8 build/release/bench/bench_gl_mesa --benchmark_filter="$F" --benchmark_repetitions=5 --benchmark_min_time=0.3 --benchmark_report_aggregates_only=true --benchmark_format=json > "$OUT"/mesa_${t}_$r.json 2>/dev/null
  done
done

