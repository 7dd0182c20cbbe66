cd /tmp/b28_bench2
OLD=/work/wt-28b/old-src/build/release/bench
NEW=/work/wt-28b/build/release/bench
args="--benchmark_repetitions=5 --benchmark_min_time=0.3"
for r in 1 2 3; do
  taskset -c 4-7 $OLD/bench_gl_tarq $args --benchmark_format=json > old_$r.json 2>/dev/null
  taskset -c 4-7 $NEW/bench_gl_tarq $args --benchmark_format=json > new_$r.json 2>/dev/null
done
F='(frame|frame_precise|frame_fog_alpha|cube_pass|floor_pass|gears_smooth|gears_flat|large)/[0-9x]+/j1/'
for r in 1 2; do
  taskset -c 4-7 $OLD/bench_frame --benchmark_filter="$F" --benchmark_repetitions=3 --benchmark_min_time=0.2 --benchmark_format=json > fold_$r.json 2>/dev/null
  taskset -c 4-7 $NEW/bench_frame --benchmark_filter="$F" --benchmark_repetitions=3 --benchmark_min_time=0.2 --benchmark_format=json > fnew_$r.json 2>/dev/null
done
echo done > done
